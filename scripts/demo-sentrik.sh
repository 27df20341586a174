#!/usr/bin/env bash
# Shows the hook library at work: SentrikMonitor follows one window of a second process (the
# window driver) while the driver activates its windows by mouse and by keyboard and moves them.
# Then, in a 64-bit prefix of its own, the same 32-bit monitor and 32-bit Sentrik.dll hear a 64-bit
# driver's windows through the partner dist/x64/SentrikPartner.exe.
# Run by ./demo.sh inside its X server and Wine prefix; exits 0 only if the expected notices came.
set -euo pipefail
source "$(dirname "$0")/env.sh"

dll="${SENTRIK_DLL:-$ROOT_DIR/dist/Sentrik.dll}"
partner="$(dirname "$dll")/x64/SentrikPartner.exe"
monitor="$X86_BUILD_DIR/hosts/SentrikMonitor/SentrikMonitor.exe"
driver="$X86_BUILD_DIR/support/windowdriver/windowdriver.exe"
driver64="$X64_BUILD_DIR/support/windowdriver/windowdriver.exe"
for f in "$dll" "$partner" "$monitor" "$driver" "$driver64"; do
    [ -f "$f" ] || { echo "demo-sentrik: $f is missing; build first" >&2; exit 1; }
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
event="SentrikDemo-$$"
title="Demo window"
steps=(click:1 key:0 move:0 move:1 size:0 move:1 key:1 click:0)

# Runs DRIVER with its steps while the monitor follows "TITLE 0"; the outputs go to
# $work/driverNAME.txt and $work/monitorNAME.txt, the exit codes to driver_rc and monitor_rc.
run_session() {
    local name=$1 driver=$2 title=$3 event=$4 driver_pid
    shift 4
    wine "$driver" --title "$title" --wait-event "$event" --step-delay 300 "$@" >"$work/driver$name.txt" 2>&1 &
    driver_pid=$!
    monitor_rc=0
    wine "$monitor" --dll "Z:${dll//\//\\}" --follow-title "$title 0" --seconds 8 --ready-event "$event" \
        2>&1 | tee "$work/monitor$name.txt" || monitor_rc=$?
    driver_rc=0
    wait "$driver_pid" || driver_rc=$?
}

echo "== Sentrik: SentrikMonitor follows \"$title 0\"; the driver runs: ${steps[*]}"
run_session "" "$driver" "$title" "$event" "${steps[@]}"

echo "-- driver"
sed 's/\r$//' "$work/driver.txt"

tr -d '\r' <"$work/monitor.txt" >"$work/notices.txt"
other=$(grep -c "\"$title 1\"\$" "$work/notices.txt" || true)
followed=$(grep -c "\"$title 0\"  followed\$" "$work/notices.txt" || true)
echo "-- notices about \"$title 1\": $other (expected at least 2: activated by click and by key; its moves are not reported)"
echo "-- notices about \"$title 0\": $followed (expected at least 4: two activations, a move and a resize)"

if [ "$monitor_rc" -ne 0 ] || [ "$driver_rc" -ne 0 ]; then
    echo "demo-sentrik: monitor exited $monitor_rc, driver exited $driver_rc" >&2
    exit 1
fi
if [ "$other" -lt 2 ] || [ "$followed" -lt 4 ]; then
    echo "demo-sentrik: the expected notices did not all arrive" >&2
    exit 1
fi
echo "== Sentrik demo (32-bit Windows): all expected notices arrived"

# 64-bit Windows: the 32-bit hook alone never sees a 64-bit window; the partner that the 32-bit
# library starts from SetCBTHook sets the x64 library's hook towards the same listener. SetCBTHook
# does not wait for it: the driver first gives it a second to set its hook.
title64="Demo window x64"
steps64=(wait:1000 click:1 key:0 move:0 size:0 key:1)
event64="SentrikDemo64-$$"
echo
echo "== Sentrik on 64-bit Windows: the 32-bit SentrikMonitor with $(basename "$dll") and its partner"
echo "   x64/SentrikPartner.exe follows \"$title64 0\" of a 64-bit window driver, which runs: ${steps64[*]}"
rc64=0
(
    dravlin_wine_env 64 "$DEMO_PREFIX64"
    # The services start here, not from the monitor inside the pipe below: they would hold the
    # pipe open, and tee would wait for them after the monitor has ended.
    wineboot -i </dev/null >/dev/null 2>&1
    wineserver -p
    run_session 64 "$driver64" "$title64" "$event64" "${steps64[@]}"
    wineserver -k >/dev/null 2>&1
    echo "-- 64-bit driver"
    sed 's/\r$//' "$work/driver64.txt"
    [ "$monitor_rc" -eq 0 ] && [ "$driver_rc" -eq 0 ] ||
        { echo "demo-sentrik: monitor exited $monitor_rc, 64-bit driver exited $driver_rc" >&2; exit 1; }
) || rc64=$?

tr -d '\r' <"$work/monitor64.txt" >"$work/notices64.txt"
other64=$(grep -c "64-bit  \"$title64 1\"\$" "$work/notices64.txt" || true)
followed64=$(grep -c "64-bit  \"$title64 0\"  followed\$" "$work/notices64.txt" || true)
echo "-- notices about the 64-bit \"$title64 1\": $other64 (expected at least 2: activated by click and by key)"
echo "-- notices about the 64-bit \"$title64 0\": $followed64 (expected at least 3: an activation, a move and a resize)"
if [ "$rc64" -ne 0 ] || [ "$other64" -lt 2 ] || [ "$followed64" -lt 3 ]; then
    echo "demo-sentrik: the 64-bit windows' notices did not all reach the 32-bit host" >&2
    exit 1
fi
echo "== Sentrik demo (64-bit Windows): the 64-bit windows' notices reached the 32-bit host"
