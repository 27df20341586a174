#!/usr/bin/env bash
# Runs one fuzz target of the native build over its seed corpus for a number of seconds:
#   run-fuzz.sh NATIVE_BUILD_DIR TARGET SECONDS
# New inputs go to NATIVE_BUILD_DIR/corpus/TARGET (the seeds in the source tree stay as they are);
# a finding fails the run and leaves its input in NATIVE_BUILD_DIR/findings/. The last lines give
# the executions and the coverage reached.
set -euo pipefail
build=$1 target=$2 seconds=$3
here="$(cd "$(dirname "$0")" && pwd)"
seeds="$here/corpus/${target%_fuzz}"
dict="$here/${target%_fuzz}.dict"
mkdir -p "$build/corpus/$target" "$build/findings"
args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=1024 -print_final_stats=1
      -artifact_prefix="$build/findings/$target-")
[ -f "$dict" ] && args+=(-dict="$dict")
export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"
log="$build/findings/$target.log"
rc=0
"$build/$target" "${args[@]}" "$build/corpus/$target" "$seeds" >"$log" 2>&1 || rc=$?
if [ $rc -ne 0 ]; then
    cat "$log"
    echo "$target: finding (exit $rc); its input is in $build/findings/" >&2
    exit 1
fi
grep -E '^#[0-9]+[[:space:]]+DONE|^Done [0-9]+ runs|stat::number_of_executed_units' "$log"
