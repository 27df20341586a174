#!/usr/bin/env bash
# Installs what is missing, builds through the presets and runs the three suites side by side,
# each `ctest --preset <suite>` with a prefix and a display of its own:
#   [x86]       build/x86       the x86 tree in its 32-bit prefix;
#   [x64]       build/x64       the x64 tree in its 64-bit prefix;
#   [x86 on 64] build/x86on64   the x86 tree's programs that must work on 64-bit Windows.
# Extra arguments go to every ctest run; each run's whole output is also in the ctest.log of its dir.
set -euo pipefail
source "$(dirname "$0")/scripts/env.sh"
dravlin_install
dravlin_prefixes &
prefixes=$!
dravlin_build
wait "$prefixes"
started=$SECONDS

run_suite() {
    local name=$1 preset=$2 dir=$3
    shift 3
    set +e
    # A selection (-R ...) may match nothing in one suite; it fails below only when no suite ran a test.
    local none=()
    [ $# -gt 0 ] && none=(--no-tests=ignore)
    ctest --preset "$preset" "${none[@]}" "$@" 2>&1 | tee "$dir/ctest.log" | sed -u "s/^/[$name] /"
    return "${PIPESTATUS[0]}"
}

cd "$ROOT_DIR"
pids=()
run_suite x86 x86 "$X86_BUILD_DIR" "$@" &
pids+=($!)
run_suite x64 x64 "$X64_BUILD_DIR" "$@" &
pids+=($!)
run_suite "x86 on 64" x86on64 "$X86_ON_64_DIR" "$@" &
pids+=($!)
rc=0
for pid in "${pids[@]}"; do wait "$pid" || rc=1; done

echo
for run in "x86:$X86_BUILD_DIR" "x64:$X64_BUILD_DIR" "x86 on 64:$X86_ON_64_DIR"; do
    summary=$(grep -E 'tests passed|No tests were found' "${run#*:}/ctest.log" | tail -1 || true)
    echo "[${run%%:*}] ${summary:-no test matched}"
done
echo "tests ran for $((SECONDS - started)) s"
if ! grep -q -E 'tests passed' "$X86_BUILD_DIR/ctest.log" "$X64_BUILD_DIR/ctest.log" "$X86_ON_64_DIR/ctest.log"; then
    echo "no suite ran a test"
    rc=1
fi
exit $rc
