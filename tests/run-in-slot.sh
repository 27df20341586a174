#!/usr/bin/env bash
# Runs one test in a slot of its own: a Wine prefix, its wineserver and an X display that no other
# test uses while this one runs. Tests that change what a whole prefix or display sees (the
# machine-wide registration, the companion's keys, the drive root, the pointer and the focus, the
# screen, a global hook) run this way, so they may run beside each other and beside the rest.
#
#   run-in-slot.sh EMULATOR PROGRAM ARGS...      (set as the test program's emulator)
#
# Listing the tests (--gtest_list_tests, at discovery) runs as it is, without a slot. The slots
# live beside the test's prefix, in $WINEPREFIX.slots/N (N below DRAVLIN_SLOTS, default the number
# of processors). Each is a copy of a clean prefix made once per build (see make_template); a
# ctest run starts with fresh copies, and the slot's display and wineserver end when the ctest run
# that made them ends. A slot whose test failed or was killed is made afresh for the next test.
set -u
source "$(dirname "$0")/../scripts/wineprefix.sh"

slot_prefix() { printf '%s/%s/prefix' "$SLOTS_ROOT" "$1"; }

# "pid start-time" of a process, or nothing when it is gone.
process_id() {
    local pid=$1 stat
    stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 0
    stat=${stat##*) }
    set -- $stat
    printf '%s %s' "$pid" "${20}"
}

# Keeps a slot's display while its owner (the ctest run) lives; then, or on TERM, ends the
# slot's wineserver and the display.
keep_slot() {
    local dir=$1 owner_pid=$2 owner_id=$3 xpid stopping=0
    trap 'stopping=1' TERM INT
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$dir/display.part" 2>"$dir/xvfb.log" &
    xpid=$!
    echo "$$" >"$dir/keeper.pid"
    local n
    for n in $(seq 300); do
        grep -q '^[0-9]' "$dir/display.part" 2>/dev/null && break
        kill -0 "$xpid" 2>/dev/null || break
        sleep 0.1
    done
    mv -f "$dir/display.part" "$dir/display"
    while [ "$stopping" = 0 ] && kill -0 "$xpid" 2>/dev/null &&
          [ "$(process_id "$owner_pid")" = "$owner_id" ]; do
        sleep 1
    done
    WINEPREFIX="$dir/prefix" wineserver -k >/dev/null 2>&1
    kill "$xpid" 2>/dev/null
    wait "$xpid" 2>/dev/null
    rm -f "$dir/display" "$dir/keeper.pid"
}

stop_slot() {
    local dir=$1 pid n
    pid=$(cat "$dir/keeper.pid" 2>/dev/null) || pid=
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
        kill "$pid" 2>/dev/null
        for n in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    fi
    [ -d "$dir/prefix" ] && WINEPREFIX="$dir/prefix" wineserver -k >/dev/null 2>&1
    rm -f "$dir/keeper.pid" "$dir/display" "$dir/owner" "$dir/busy"
}

# The clean prefix that the slots are copied from: the one the prefixes of the build are copied
# from (DRAVLIN_CLEAN_PREFIX, set by scripts/env.sh), else one of the slots' own.
make_template() {
    TEMPLATE="${DRAVLIN_CLEAN_PREFIX:-$SLOTS_ROOT/template}"
    dravlin_clean_prefix "$TEMPLATE"
}

# Makes slot $1 ready for a test of this ctest run: reused as it is when this run made it and
# its last test passed, made afresh otherwise.
prepare_slot() {
    local dir="$SLOTS_ROOT/$1" pid n
    mkdir -p "$dir"
    pid=$(cat "$dir/keeper.pid" 2>/dev/null) || pid=
    if [ "$(cat "$dir/owner" 2>/dev/null)" = "$OWNER_ID" ] && [ ! -e "$dir/busy" ] &&
       [ -f "$dir/display" ] && [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
        return 0
    fi
    stop_slot "$dir"
    make_template || return 1
    dravlin_link_prefix "$TEMPLATE" "$dir/prefix" || { echo "run-in-slot: cannot copy the prefix into $dir" >&2; return 1; }
    ( setsid "$0" --keep "$dir" "$OWNER_PID" "$OWNER_ID" </dev/null >/dev/null 2>&1 8>&- 9>&- & )
    for n in $(seq 300); do [ -f "$dir/display" ] && break; sleep 0.1; done
    if ! grep -q '^[0-9]' "$dir/display" 2>/dev/null; then
        echo "run-in-slot: no display for $dir" >&2
        cat "$dir/xvfb.log" >&2 2>/dev/null
        return 1
    fi
    # The services and the desktop start here, not in the first test: started by a test they
    # would hold its output open after it ends (ctest then waits for them, up to its timeout).
    # The persistent server starts first: asked after wineboot, -p leaves the server that
    # wineboot started as it is, which ends a few seconds after the last program, and the next
    # test after such a pause starts the server and the services again.
    (
        export WINEPREFIX="$dir/prefix" DISPLAY=":$(head -n1 "$dir/display")"
        wineserver -p >/dev/null 2>&1
        wineboot -i >/dev/null 2>&1
    ) </dev/null 8>&- 9>&-
    echo "$OWNER_ID" >"$dir/owner"
}

if [ "${1:-}" = "--keep" ]; then
    keep_slot "$2" "$3" "$4"
    exit 0
fi

for arg in "$@"; do
    [ "$arg" = "--gtest_list_tests" ] && exec "$@"
done

: "${WINEPREFIX:?run-in-slot: WINEPREFIX names the prefix whose slots to use}"
SLOTS_ROOT="$WINEPREFIX.slots"
SLOT_COUNT="${DRAVLIN_SLOTS:-$(nproc)}"
OWNER_PID=$PPID
OWNER_ID=$(process_id "$PPID")
mkdir -p "$SLOTS_ROOT"

# The first free slot, lowest number first, so that a run makes no more slots than it needs.
slot=
while [ -z "$slot" ]; do
    for ((k = 0; k < SLOT_COUNT; ++k)); do
        exec 9>"$SLOTS_ROOT/$k.lock"
        if flock -n 9; then slot=$k; break; fi
        exec 9>&-
    done
    [ -n "$slot" ] || sleep 0.2
done

prepare_slot "$slot" || exit 1
dir="$SLOTS_ROOT/$slot"
touch "$dir/busy"
WINEPREFIX="$(slot_prefix "$slot")" DISPLAY=":$(head -n1 "$dir/display")" "$@" 9>&-
rc=$?
[ "$rc" = 0 ] && rm -f "$dir/busy"
exit "$rc"
