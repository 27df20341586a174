#!/usr/bin/env bash
# A longer fuzz run of the plug-in's pure units (the native sanitizer build):
#   scripts/fuzz.sh [SECONDS [TARGET...]]      default 600 s each, every target one after the other
# Builds build/x86/native (the x86 tree's) with the host's clang if needed, then runs each target
# over its seeds and the corpus grown so far, and prints its executions and coverage. A finding
# stops the run; its input is in the native build dir's findings/.
set -euo pipefail
ROOT_DIR="$(cd "$(dirname "$0")/.." && pwd)"
source "$ROOT_DIR/scripts/env.sh"
native="$X86_BUILD_DIR/native"
seconds="${1:-600}"
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(marker_fuzz quote_fuzz registrar_fuzz image_fuzz fraction_fuzz)
cmake -S "$ROOT_DIR/tests/native" -B "$native" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$native" >/dev/null
for target in "${targets[@]}"; do
    echo "== $target, $seconds s"
    "$ROOT_DIR/tests/native/run-fuzz.sh" "$native" "$target" "$seconds"
done
