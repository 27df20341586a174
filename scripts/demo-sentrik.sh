#!/usr/bin/env bash
# Shows the hook library at work: SentrikMonitor follows one window of a second process (the
# window driver) while the driver activates its windows by mouse and by keyboard and moves them.
# Run by ./demo.sh inside its X server and Wine prefix; exits 0 only if the expected notices came.
set -euo pipefail
source "$(dirname "$0")/env.sh"

dll="${SENTRIK_DLL:-$ROOT_DIR/dist/Sentrik.dll}"
monitor="$BUILD_DIR/hosts/SentrikMonitor/SentrikMonitor.exe"
driver="$BUILD_DIR/support/windowdriver/windowdriver.exe"
for f in "$dll" "$monitor" "$driver"; do
    [ -f "$f" ] || { echo "demo-sentrik: $f is missing; build first" >&2; exit 1; }
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
event="SentrikDemo-$$"
title="Demo window"
steps=(click:1 key:0 move:0 move:1 size:0 move:1 key:1 click:0)

echo "== Sentrik: SentrikMonitor follows \"$title 0\"; the driver runs: ${steps[*]}"
wine "$driver" --title "$title" --wait-event "$event" --step-delay 300 "${steps[@]}" >"$work/driver.txt" 2>&1 &
driver_pid=$!

monitor_rc=0
wine "$monitor" --dll "Z:${dll//\//\\}" --follow-title "$title 0" --seconds 8 --ready-event "$event" \
    2>&1 | tee "$work/monitor.txt" || monitor_rc=$?
driver_rc=0
wait "$driver_pid" || driver_rc=$?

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
echo "== Sentrik demo: all expected notices arrived"
