#!/usr/bin/env bash
# The wineserver that dravlin_start_services starts (for every slot and every tree's prefix) is
# the same process before and after a pause longer than a server's linger. A server that ended in
# the pause would be started again by the next test, with the services, which then hold that
# test's output open after it ends (ctest waits for them up to its timeout).
#   server-pause-test.sh CLEAN_PREFIX WORK_DIR      (CLEAN_PREFIX: the build's wine-clean/win32 or win64)
set -u
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../scripts/wineprefix.sh"
source "$here/../scripts/xvfb.sh"
clean=$1 work=$2
export WINEARCH="${clean##*/}" WINEDEBUG=-all WINEDLLOVERRIDES='mscoree=;mshtml=;winegstreamer=d'
unset DISPLAY
dravlin_clean_prefix "$clean" || exit 1
rm -rf "$work"
mkdir -p "$work"
dravlin_link_prefix "$clean" "$work/prefix" || { echo "cannot copy $clean"; exit 1; }
export WINEPREFIX="$work/prefix"
dravlin_start_xvfb "$work/xvfb.log" || exit 1
trap 'wineserver -k >/dev/null 2>&1; kill "$XVFB_PID" 2>/dev/null; wait "$XVFB_PID" 2>/dev/null; rm -rf "$work"' EXIT
export DISPLAY="$XVFB_DISPLAY"

# The server works in a folder named after the prefix's device and inode.
server_dir="server-$(printf %x "$(stat -c %d "$WINEPREFIX")")-$(printf %x "$(stat -c %i "$WINEPREFIX")")"
server_pid() {
    local p cwd
    for p in /proc/[0-9]*; do
        grep -q wineserver "$p/comm" 2>/dev/null || continue
        cwd=$(readlink "$p/cwd" 2>/dev/null) || continue
        [ "${cwd##*/}" = "$server_dir" ] && { basename "$p"; return; }
    done
}
dravlin_start_services </dev/null
before=$(server_pid)
[ -n "$before" ] || { echo "no wineserver runs for $WINEPREFIX after dravlin_start_services"; exit 1; }
sleep 6
after=$(server_pid)
if [ "$after" != "$before" ]; then
    echo "the wineserver $before ended in a pause of 6 s (now: ${after:-none}); the next test would start it and the services again"
    exit 1
fi
echo "the wineserver $before outlived a pause of 6 s"
