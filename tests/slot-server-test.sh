#!/usr/bin/env bash
# Run in a slot (run-in-slot.sh bash slot-server-test.sh): the slot's wineserver is the same
# process before and after a pause longer than a server's linger. A server that ended in the pause
# would be started again by the next test, with the services, which then hold that test's output
# open after it ends (ctest waits for them up to its timeout).
set -u
: "${WINEPREFIX:?}"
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
before=$(server_pid)
[ -n "$before" ] || { echo "no wineserver runs for $WINEPREFIX ($server_dir) before the pause"; exit 1; }
sleep 6
after=$(server_pid)
if [ "$after" != "$before" ]; then
    echo "the slot's wineserver $before ended in a pause of 6 s (now: ${after:-none}); the next test would start it and the services again"
    exit 1
fi
echo "the slot's wineserver $before outlived a pause of 6 s"
