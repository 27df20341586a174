#!/usr/bin/env bash
# Installs what is missing, builds the x86 and the x64 tree and runs every test of both under Wine
# and Xvfb, three runs at the same time, each with a prefix and a display of its own:
#   [x86]       the x86 tree in its 32-bit prefix;
#   [x64]       the x64 tree in the 64-bit prefix;
#   [x86 on 64] the x86 programs that the x64 tree registers (label x86on64) in a second 64-bit prefix.
# Extra arguments go to every ctest run; each run's whole output is also in a ctest*.log of its tree.
set -euo pipefail
source "$(dirname "$0")/scripts/env.sh"
dravlin_install
dravlin_build
dravlin_prefixes "$X86_ON_64_PREFIX"
started=$SECONDS

run_tree() {
    local name=$1 dir=$2 log=$3 env=$4
    shift 4
    set +e
    ( cd "$dir" && "$env" && dravlin_xrun ctest --output-on-failure -j"$(nproc)" "$@" ) 2>&1 |
        tee "$dir/$log" | sed -u "s/^/[$name] /"
    return "${PIPESTATUS[0]}"
}

run_tree x86 "$BUILD_DIR" ctest.log dravlin_wine_env "$@" &
pids=($!)
# Lists the x64 tree's gtest programs once before its two runs start: each would otherwise write
# the same lists at the same time and could read the other's half-written file.
( cd "$X64_BUILD_DIR" && dravlin_wine_env64 && dravlin_xrun ctest -N >/dev/null 2>&1 ) || true
run_tree x64 "$X64_BUILD_DIR" ctest.log dravlin_wine_env64 -LE x86on64 "$@" &
pids+=($!)
WINEPREFIX64="$X86_ON_64_PREFIX" run_tree "x86 on 64" "$X64_BUILD_DIR" ctest-x86on64.log dravlin_wine_env64 -L x86on64 "$@" &
pids+=($!)
rc=0
for pid in "${pids[@]}"; do wait "$pid" || rc=1; done

echo
for run in "x86:$BUILD_DIR/ctest.log" "x64:$X64_BUILD_DIR/ctest.log" "x86 on 64:$X64_BUILD_DIR/ctest-x86on64.log"; do
    echo "[${run%%:*}] $(grep -E 'tests passed|No tests were found' "${run#*:}" | tail -1)"
done
echo "tests ran for $((SECONDS - started)) s"
exit $rc
