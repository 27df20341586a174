#!/usr/bin/env bash
# Installs what is missing, builds the x86 and the x64 tree and runs every test of both under Wine
# and Xvfb at the same time: the x86 tree's in its 32-bit prefix, the x64 tree's in the 64-bit one.
# Extra arguments go to both ctest runs; each run's whole output is also in <tree>/ctest.log.
set -euo pipefail
source "$(dirname "$0")/scripts/env.sh"
dravlin_install
dravlin_build
dravlin_prefixes

run_tree() {
    local name=$1 dir=$2 env=$3
    shift 3
    set +e
    ( cd "$dir" && "$env" && dravlin_xrun ctest --output-on-failure -j"$(nproc)" "$@" ) 2>&1 |
        tee "$dir/ctest.log" | sed -u "s/^/[$name] /"
    return "${PIPESTATUS[0]}"
}

run_tree x86 "$BUILD_DIR" dravlin_wine_env "$@" &
x86=$!
run_tree x64 "$X64_BUILD_DIR" dravlin_wine_env64 "$@" &
x64=$!
rc=0
wait $x86 || rc=1
wait $x64 || rc=1

echo
for tree in x86:"$BUILD_DIR" x64:"$X64_BUILD_DIR"; do
    echo "[${tree%%:*}] $(grep -E 'tests passed|No tests were found' "${tree#*:}/ctest.log" | tail -1)"
done
exit $rc
