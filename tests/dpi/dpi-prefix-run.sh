#!/usr/bin/env bash
# dpi-prefix-run.sh DPI PREFIX CLEAN_PREFIX WINEARCH PROGRAM ARGS...
# Runs PROGRAM in a Wine prefix of its own whose screen has DPI (LogPixels), on a display of its
# own. Wine reads LogPixels when a process starts, so the value is written before anything runs
# there. PREFIX (under the build dir) is made afresh from the clean prefix for every run and its
# wineserver and display end with the run. The program sees the DPI in DRAVLIN_TEST_DPI.
set -u
dpi=$1 prefix=$2 clean=$3
export WINEARCH=$4
shift 4
scripts="$(cd "$(dirname "$0")/../../scripts" && pwd)"
source "$scripts/wineprefix.sh"
source "$scripts/xvfb.sh"
export WINEDEBUG=-all WINEDLLOVERRIDES='mscoree=;mshtml=;winegstreamer=d' DRAVLIN_TEST_DPI=$dpi
unset DISPLAY WINEPREFIX

exec 7>"$prefix.lock"
flock 7
dravlin_clean_prefix "$clean" || exit 1
dravlin_link_prefix "$clean" "$prefix" || { echo "cannot copy the clean prefix into $prefix" >&2; exit 1; }
export WINEPREFIX=$prefix

finish() {
    wineserver -k >/dev/null 2>&1
    [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null
}
trap finish EXIT

dravlin_fixed_layout wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f \
    >/dev/null 2>&1 </dev/null 7>&-
wineserver -w
grep -qi "\"LogPixels\"=dword:$(printf '%08x' "$dpi")" "$prefix/user.reg" ||
    { echo "LogPixels $dpi did not reach $prefix/user.reg" >&2; exit 1; }

dravlin_start_xvfb "$prefix.xvfb.log" || { cat "$prefix.xvfb.log" >&2; exit 1; }
export DISPLAY=$XVFB_DISPLAY
dravlin_start_services </dev/null 7>&-
dravlin_fixed_layout wine "$@" 7>&-
