#!/usr/bin/env bash
# Installs what is missing, builds the x86 and the x64 tree, makes the clean Wine prefixes and runs
# the three suites at the same time, each a plain ctest in its own directory, with a prefix and a
# display of its own (each tree's wine-run gives them):
#   [x86]       build/          the x86 tree in its 32-bit prefix;
#   [x64]       build/x64/      the x64 tree in its 64-bit prefix;
#   [x86 on 64] build/x86on64/  the x86 tree's programs that must work on 64-bit Windows, in a
#                               64-bit prefix.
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
    local name=$1 dir=$2
    shift 2
    set +e
    ( cd "$dir" && ctest --output-on-failure -j"$(nproc)" "$@" ) 2>&1 |
        tee "$dir/ctest.log" | sed -u "s/^/[$name] /"
    return "${PIPESTATUS[0]}"
}

pids=()
run_suite x86 "$BUILD_DIR" "$@" &
pids+=($!)
run_suite x64 "$X64_BUILD_DIR" "$@" &
pids+=($!)
run_suite "x86 on 64" "$X86_ON_64_DIR" "$@" &
pids+=($!)
rc=0
for pid in "${pids[@]}"; do wait "$pid" || rc=1; done

echo
for run in "x86:$BUILD_DIR" "x64:$X64_BUILD_DIR" "x86 on 64:$X86_ON_64_DIR"; do
    echo "[${run%%:*}] $(grep -E 'tests passed|No tests were found' "${run#*:}/ctest.log" | tail -1)"
done
echo "tests ran for $((SECONDS - started)) s"
exit $rc
