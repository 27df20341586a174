#!/usr/bin/env bash
# Runs a program of a build tree under Wine in the tree's own environment. CMake writes each tree a
# wine-run of its own (cmake/wine-run.in) that sets the tree's prefix, bitness, WINEDEBUG and DLL
# overrides and calls this script; that wine-run is the emulator of every test of the tree:
#
#   wine-run PROGRAM ARGS...             in the tree's prefix, on the tree's display
#   wine-run --isolated PROGRAM ARGS...  in a slot of its own (below)
#   wine-run --list-into PROGRAM         writes PROGRAM's list of tests beside it (run by the build)
#
# Nothing of the caller's shell decides where a program runs: the prefix is the tree's
# wineprefix, made from the clean prefix of its bitness when missing, and the display is a virtual
# one of the tree's, started with the first program of a ctest run and ended with that run.
# Listing the tests (--gtest_list_tests) answers from the list the build wrote when it is newer
# than the program, so that `ctest -N` starts nothing.
#
# A slot is a Wine prefix, its wineserver and an X display that no other test uses while a test
# runs in it. Tests that change what a whole prefix or display sees run this way, so they may run
# beside each other and beside the rest. The slots live in the tree's wineprefix.slots/N (N below
# DRAVLIN_SLOTS, default the number of processors). Each is a copy of the clean prefix; a ctest run
# starts with fresh copies, and a slot whose test failed or was killed is made afresh for the next
# test. Displays and wineservers end when the ctest run that started them ends.
set -u
source "$(dirname "$0")/wineprefix.sh"
source "$(dirname "$0")/xvfb.sh"

: "${DRAVLIN_TREE:?wine-run: run through the wine-run of a build tree}"
PREFIX="$DRAVLIN_TREE/wineprefix"
SESSION="$DRAVLIN_TREE/wineprefix.session"
SLOTS_ROOT="$DRAVLIN_TREE/wineprefix.slots"

# "pid start-time" of a process, or nothing when it is gone.
process_id() {
    local pid=$1 stat
    stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 0
    stat=${stat##*) }
    set -- $stat
    printf '%s %s' "$pid" "${20}"
}

# The ctest run this program belongs to (a test may start it through cmake -P), else the caller.
owner_pid() {
    local pid=$PPID stat comm
    while [ "$pid" -gt 1 ]; do
        comm=$(cat "/proc/$pid/comm" 2>/dev/null) || break
        [ "$comm" = ctest ] && { echo "$pid"; return; }
        stat=$(cat "/proc/$pid/stat" 2>/dev/null) || break
        stat=${stat##*) }
        set -- $stat
        pid=$2
    done
    echo "$PPID"
}

# True while one of DIR's owners lives. With "forget" (only under DIR's lock, which every owner
# holds while it joins) the owners that ended are removed.
owners_alive() {
    local dir=$1 forget=${2:-} file alive=1
    for file in "$dir"/owners/*; do
        [ -f "$file" ] || continue
        if [ "$(process_id "${file##*/}")" = "$(cat "$file" 2>/dev/null)" ]; then
            alive=0
        elif [ -n "$forget" ]; then
            rm -f "$file"
        fi
    done
    return $alive
}

# Names this program's owner among DIR's owners; under DIR's lock.
join_owners() {
    local file="$1/owners/$OWNER_PID"
    mkdir -p "$1/owners"
    [ "$(cat "$file" 2>/dev/null)" = "$OWNER_ID" ] && return 0
    echo "$OWNER_ID" >"$file.part" && mv -f "$file.part" "$file"
}

# Keeps DIR's display while one of its owners lives; then, or on TERM, ends the wineserver of
# PREFIX and the display. LOCK is taken while deciding to end, so that no owner joins meanwhile.
keep() {
    local dir=$1 prefix=$2 lock=$3 stopping=0
    trap 'stopping=1' TERM INT
    echo "$$" >"$dir/keeper.pid"
    if ! dravlin_start_xvfb "$dir/xvfb.log"; then
        echo failed >"$dir/display"
        return 1
    fi
    echo "$XVFB_DISPLAY" >"$dir/display.part"
    mv -f "$dir/display.part" "$dir/display"
    while [ "$stopping" = 0 ] && kill -0 "$XVFB_PID" 2>/dev/null; do
        sleep 1
        owners_alive "$dir" && continue
        exec 8>"$lock"
        flock -w 10 8
        owners_alive "$dir" forget || break
        exec 8>&-
    done
    rm -f "$dir/display"
    WINEPREFIX="$prefix" wineserver -k >/dev/null 2>&1
    kill "$XVFB_PID" 2>/dev/null
    wait "$XVFB_PID" 2>/dev/null
    rm -f "$dir/keeper.pid"
}

keeper_alive() {
    local pid
    pid=$(cat "$1/keeper.pid" 2>/dev/null) || return 1
    [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null && grep -q '^:[0-9]' "$1/display" 2>/dev/null
}

stop() {
    local dir=$1 prefix=$2 pid n
    pid=$(cat "$dir/keeper.pid" 2>/dev/null) || pid=
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
        kill "$pid" 2>/dev/null
        for n in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    fi
    [ -d "$prefix" ] && WINEPREFIX="$prefix" wineserver -k >/dev/null 2>&1
    rm -rf "$dir/keeper.pid" "$dir/display" "$dir/owners" "$dir/owner" "$dir/busy"
}

# Starts DIR's keeper for PREFIX, then Wine's services and desktop on its display: started by a
# test they would hold its output open after it ends.
start() {
    local dir=$1 prefix=$2 lock=$3 n
    mkdir -p "$dir/owners"
    rm -f "$dir/display"
    ( setsid "$0" --keep "$dir" "$prefix" "$lock" </dev/null >/dev/null 2>&1 8>&- 9>&- & )
    for n in $(seq 300); do [ -f "$dir/display" ] && break; sleep 0.1; done
    if ! grep -q '^:[0-9]' "$dir/display" 2>/dev/null; then
        echo "wine-run: no display for $prefix" >&2
        cat "$dir/xvfb.log" >&2 2>/dev/null
        return 1
    fi
    (
        export WINEPREFIX="$prefix" DISPLAY="$(head -n1 "$dir/display")"
        dravlin_start_services
    ) </dev/null 8>&- 9>&-
    return 0
}

# The tree's prefix, made from the clean prefix when missing or copied from an earlier making.
ensure_prefix() {
    (
        exec 7>"$PREFIX.lock"
        flock 7
        dravlin_clean_prefix "$DRAVLIN_CLEAN_PREFIX" &&
            dravlin_prefix_from "$DRAVLIN_CLEAN_PREFIX" "$PREFIX"
    ) 8>&- 9>&-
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
        unset DISPLAY
        export WINEPREFIX="$PREFIX"
        dravlin_fixed_layout wine "$@" </dev/null
    )
}

run_shared() {
    local display
    mkdir -p "$SESSION"
    exec 9>"$SESSION.lock"
    flock 9
    if ! keeper_alive "$SESSION"; then
        stop "$SESSION" "$PREFIX"
        ensure_prefix || exit 1
        start "$SESSION" "$PREFIX" "$SESSION.lock" || exit 1
    fi
    join_owners "$SESSION"
    display=$(head -n1 "$SESSION/display")
    exec 9>&-
    WINEPREFIX="$PREFIX" DISPLAY="$display" dravlin_fixed_layout wine "$@"
    exit
}

# Makes slot $1 ready for a test of this ctest run: reused as it is when this run made it and
# its last test passed, made afresh otherwise.
prepare_slot() {
    local dir="$SLOTS_ROOT/$1"
    mkdir -p "$dir"
    if [ "$(cat "$dir/owner" 2>/dev/null)" = "$OWNER_ID" ] && [ ! -e "$dir/busy" ] && keeper_alive "$dir"; then
        return 0
    fi
    stop "$dir" "$dir/prefix"
    dravlin_clean_prefix "$DRAVLIN_CLEAN_PREFIX" || return 1
    dravlin_link_prefix "$DRAVLIN_CLEAN_PREFIX" "$dir/prefix" ||
        { echo "wine-run: cannot copy the prefix into $dir" >&2; return 1; }
    start "$dir" "$dir/prefix" "$SLOTS_ROOT/$1.lock" || return 1
    join_owners "$dir"
    echo "$OWNER_ID" >"$dir/owner"
}

run_isolated() {
    local slot= k rc
    mkdir -p "$SLOTS_ROOT"
    # The first free slot, lowest number first, so that a run makes no more slots than it needs.
    while [ -z "$slot" ]; do
        for ((k = 0; k < ${DRAVLIN_SLOTS:-$(nproc)}; ++k)); do
            exec 9>"$SLOTS_ROOT/$k.lock"
            if flock -n 9; then slot=$k; break; fi
            exec 9>&-
        done
        [ -n "$slot" ] || sleep 0.2
    done
    prepare_slot "$slot" || exit 1
    touch "$SLOTS_ROOT/$slot/busy"
    WINEPREFIX="$SLOTS_ROOT/$slot/prefix" DISPLAY="$(head -n1 "$SLOTS_ROOT/$slot/display")" \
        dravlin_fixed_layout wine "$@" 9>&-
    rc=$?
    [ "$rc" = 0 ] && rm -f "$SLOTS_ROOT/$slot/busy"
    exit "$rc"
}

unset DISPLAY
case "${1:-}" in
--keep)
    keep "$2" "$3" "$4"
    exit 0
    ;;
--list-into)
    rm -f "$2.gtest-list"
    list_tests "$2" --gtest_list_tests >"$2.gtest-list.part" &&
        mv -f "$2.gtest-list.part" "$2.gtest-list"
    exit
    ;;
--isolated)
    isolated=1
    shift
    ;;
*) isolated=0 ;;
esac
[ $# -gt 0 ] || { echo "usage: wine-run [--isolated] PROGRAM ARGS..." >&2; exit 2; }

for arg in "$@"; do
    [ "$arg" = "--gtest_list_tests" ] && { list_tests "$@"; exit; }
done

OWNER_PID=$(owner_pid)
OWNER_ID=$(process_id "$OWNER_PID")
[ "$isolated" = 1 ] && run_isolated "$@"
run_shared "$@"
