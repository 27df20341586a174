# Sourced by env.sh and wine-run.sh: the one way a virtual X server is started here.

# dravlin_start_xvfb LOG: starts Xvfb (1280x1024, 24-bit) on a display it picks itself, so servers
# started at the same moment do not collide, and waits until it takes connections. Sets XVFB_PID
# and XVFB_DISPLAY (":N"); its messages go to LOG.
dravlin_start_xvfb() {
    local log=$1 fdfile n
    fdfile="$(mktemp)"
    XVFB_DISPLAY=
    setsid Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fdfile" </dev/null >/dev/null 2>"$log" &
    XVFB_PID=$!
    # The number is written with its line end once the server is ready.
    for n in $(seq 300); do
        if [ "$(wc -l <"$fdfile")" -ge 1 ]; then
            XVFB_DISPLAY=":$(head -n1 "$fdfile" | tr -dc 0-9)"
            break
        fi
        kill -0 "$XVFB_PID" 2>/dev/null || break
        sleep 0.1
    done
    rm -f "$fdfile"
    [ "$XVFB_DISPLAY" != ":" ] && [ -n "$XVFB_DISPLAY" ] && return 0
    echo "Xvfb did not start (see $log)" >&2
    kill "$XVFB_PID" 2>/dev/null
    wait "$XVFB_PID" 2>/dev/null
    return 1
}
