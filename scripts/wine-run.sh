#!/usr/bin/env bash
# Runs a program of a build tree under Wine in the tree's own environment. CMake writes each tree a
# wine-run of its own (cmake/wine-run.in) that sets the tree's bitness, WINEDEBUG and DLL overrides
# and calls this script; that wine-run is the emulator of every test of the tree:
#
#   wine-run PROGRAM ARGS...             in the tree's prefix, on the session's display
#   wine-run --isolated PROGRAM ARGS...  in a slot: a prefix, wineserver and display of its own
#   wine-run --list-into PROGRAM         writes PROGRAM's list of tests beside it (run by the build)
#   wine-run --session-start|--session-end   the ctest fixture pair (cmake/DravlinTests.cmake)
#
# ctest owns the session: the fixture's setup starts the tree's display and persistent wineserver
# and makes the slots afresh; its cleanup ends them and every slot's. ctest also hands out the
# slots (the resource spec file wine-slots.json): an isolated test runs in the slot named by
# CTEST_RESOURCE_GROUP_0_SLOTS, made on its first use in the run and made again after a test in it
# failed. Run without a resource spec file, an isolated program gets a slot for itself alone,
# removed after it; run outside a session, a program gets a display for itself alone.
set -u
source "$(dirname "$0")/wineprefix.sh"
source "$(dirname "$0")/xvfb.sh"

: "${DRAVLIN_TREE:?wine-run: run through the wine-run of a build tree}"
PREFIX="$DRAVLIN_TREE/wineprefix"
SESSION="$DRAVLIN_TREE/wineprefix.session"
SLOTS="$DRAVLIN_TREE/wineprefix.slots"

# The tree's prefix, made from the clean prefix when missing or copied from an earlier making. The
# build's listings make it at the same time.
ensure_prefix() {
    (
        flock 7
        dravlin_clean_prefix "$DRAVLIN_CLEAN_PREFIX" &&
            dravlin_prefix_from "$DRAVLIN_CLEAN_PREFIX" "$PREFIX"
    ) 7>"$PREFIX.lock"
}

display_alive() {
    local pid
    pid=$(cat "$1/xvfb.pid" 2>/dev/null) && kill -0 "$pid" 2>/dev/null && grep -q '^:[0-9]' "$1/display" 2>/dev/null
}

# start DIR PREFIX: a display recorded in DIR, then PREFIX's persistent wineserver and services on it.
start() {
    local dir=$1 prefix=$2
    mkdir -p "$dir"
    dravlin_start_xvfb "$dir/xvfb.log" || return 1
    echo "$XVFB_PID" >"$dir/xvfb.pid"
    echo "$XVFB_DISPLAY" >"$dir/display"
    WINEPREFIX="$prefix" DISPLAY="$XVFB_DISPLAY" dravlin_start_services </dev/null
}

# stop DIR PREFIX: ends PREFIX's wineserver and DIR's display.
stop() {
    local dir=$1 prefix=$2 pid n
    [ -d "$prefix" ] && WINEPREFIX="$prefix" wineserver -k >/dev/null 2>&1
    pid=$(cat "$dir/xvfb.pid" 2>/dev/null) || pid=
    if [ -n "$pid" ] && kill "$pid" 2>/dev/null; then
        for n in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    fi
    rm -f "$dir/xvfb.pid" "$dir/display"
}

stop_all() {
    local slot
    stop "$SESSION" "$PREFIX" &
    for slot in "$SLOTS"/*/; do
        [ -d "$slot" ] && stop "${slot%/}" "${slot%/}/prefix" &
    done
    wait
    return 0
}

session_start() {
    stop_all
    rm -rf "$SLOTS"
    ensure_prefix && start "$SESSION" "$PREFIX" || { cat "$SESSION/xvfb.log" >&2 2>/dev/null; exit 1; }
    echo "wine-run: $PREFIX on display $(cat "$SESSION/display")"
}

# The tests' names, from the list the build wrote when it is newer than the program; otherwise
# Wine lists them in the tree's prefix, without a display.
list_tests() {
    local program=$1
    if [ -f "$program.gtest-list" ] && [ "$program.gtest-list" -nt "$program" ]; then
        cat "$program.gtest-list"
        return 0
    fi
    ensure_prefix || return 1
    (
        export WINEPREFIX="$PREFIX"
        dravlin_fixed_layout wine "$@" </dev/null
    )
}

run_shared() {
    local rc
    if display_alive "$SESSION"; then
        WINEPREFIX="$PREFIX" DISPLAY="$(cat "$SESSION/display")" dravlin_fixed_layout wine "$@"
        exit
    fi
    ensure_prefix || exit 1
    run_in_own_slot "$PREFIX" "$@"
}

# run_in_own_slot PREFIX PROGRAM ARGS: on a display of its own, ended with its wineserver after.
run_in_own_slot() {
    local prefix=$1 dir rc
    shift
    dir=$(mktemp -d "$DRAVLIN_TREE/wineprefix.own.XXXXXX")
    start "$dir" "$prefix" || { cat "$dir/xvfb.log" >&2; rm -rf "$dir"; exit 1; }
    WINEPREFIX="$prefix" DISPLAY="$(cat "$dir/display")" dravlin_fixed_layout wine "$@"
    rc=$?
    stop "$dir" "$prefix"
    rm -rf "$dir"
    exit "$rc"
}

# The slot ctest gave this test, ready for it: kept from the run's last test in it when that
# passed, else made afresh as a copy of the clean prefix.
run_isolated() {
    local id dir rc
    id=$(printf '%s' "${CTEST_RESOURCE_GROUP_0_SLOTS:-}" | sed -n 's/^id:\([^,]*\),.*/\1/p')
    if [ -z "$id" ]; then
        dir=$(mktemp -d "$DRAVLIN_TREE/wineprefix.own.XXXXXX")
        dravlin_clean_prefix "$DRAVLIN_CLEAN_PREFIX" && dravlin_link_prefix "$DRAVLIN_CLEAN_PREFIX" "$dir/prefix" ||
            { rm -rf "$dir"; exit 1; }
        ( run_in_own_slot "$dir/prefix" "$@" )
        rc=$?
        rm -rf "$dir"
        exit "$rc"
    fi
    dir="$SLOTS/$id"
    if [ -e "$dir/busy" ] || ! display_alive "$dir"; then
        stop "$dir" "$dir/prefix"
        dravlin_clean_prefix "$DRAVLIN_CLEAN_PREFIX" || exit 1
        dravlin_link_prefix "$DRAVLIN_CLEAN_PREFIX" "$dir/prefix" ||
            { echo "wine-run: cannot copy the prefix into $dir" >&2; exit 1; }
        start "$dir" "$dir/prefix" || { cat "$dir/xvfb.log" >&2; exit 1; }
    fi
    touch "$dir/busy"
    WINEPREFIX="$dir/prefix" DISPLAY="$(cat "$dir/display")" dravlin_fixed_layout wine "$@"
    rc=$?
    [ "$rc" = 0 ] && rm -f "$dir/busy"
    exit "$rc"
}

unset DISPLAY
case "${1:-}" in
--session-start) session_start; exit ;;
--session-end) stop_all; exit 0 ;;
--list-into)
    rm -f "$2.gtest-list"
    list_tests "$2" --gtest_list_tests >"$2.gtest-list.part" &&
        mv -f "$2.gtest-list.part" "$2.gtest-list"
    exit
    ;;
--isolated)
    shift
    run_isolated "$@"
    ;;
esac
[ $# -gt 0 ] || { echo "usage: wine-run [--isolated] PROGRAM ARGS..." >&2; exit 2; }
for arg in "$@"; do
    [ "$arg" = "--gtest_list_tests" ] && { list_tests "$@"; exit; }
done
run_shared "$@"
