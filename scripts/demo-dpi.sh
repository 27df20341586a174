#!/usr/bin/env bash
# The pane at 96 and at 192 DPI: the player stand-in, per-monitor DPI aware, shows "Reply" for a
# marked file in a prefix whose screen is set to each DPI (LogPixels, read by Wine when a process
# starts, so the prefix's server is ended after each change). Screenshots of both in
# the tree's demo-dpi/ (docs/pane-96dpi.png and docs/pane-192dpi.png are from this part).
# Run by demo.sh inside a virtual X server, in the demo DPI prefix it names; does not build.
#   demo-dpi.sh 32|64
set -uo pipefail
BITS=${1:?demo-dpi: name the bitness, 32 or 64}
source "$(dirname "$0")/env.sh"
BUILD_DIR="$X86_BUILD_DIR"
[ "$BITS" = 64 ] && BUILD_DIR="$X64_BUILD_DIR"
source "$(dirname "$0")/demo-steps.sh"
demo_dist_dir
PLUGIN_DLL="$DIST_DIR/DravlinPlugin.dll"
PLAYER_HOST="$BUILD_DIR/hosts/PlayerHost/PlayerHost.exe"
WORK="$BUILD_DIR/demo-dpi"
TAG="demo-dpi"
[ "$BITS" = 64 ] && TAG="demo-dpi x64"

for f in "$PLUGIN_DLL" "$PLAYER_HOST"; do
    [ -f "$f" ] || { say "missing $f (build first)"; exit 1; }
done
dravlin_prefix_from "$DRAVLIN_CLEAN_PREFIX" "$WINEPREFIX" || { say "cannot make $WINEPREFIX"; exit 1; }
rm -rf "$WORK"
mkdir -p "$WORK"
MARKED="$WORK/marked.wmv"
printf 'produced by the companion $dravlin 2.0\n' >"$MARKED"

# The Reply button's size in a screenshot: the box of the pixels of the pane that are not its
# black. The pane (180 x 130 at 96 DPI, scaled by the host) starts at (8, 100) of the client area.
button_box() {
    local size="$((180 * $2 / 96))x$((130 * $2 / 96))"
    convert "$1" -crop "$size+8+100" +repage -trim -format '%w %h %X %Y' info: 2>/dev/null | tr -d '+'
}

for dpi in 96 192; do
    echo
    say "the pane at $dpi DPI"
    wineserver -k >/dev/null 2>&1
    wineserver -w >/dev/null 2>&1
    wine_quiet reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null ||
        bad "LogPixels $dpi not written"
    # Every program from here on starts with the new DPI.
    wineserver -k >/dev/null 2>&1
    wineserver -w >/dev/null 2>&1
    wine_quiet regsvr32 /s "$(winpath "$PLUGIN_DLL")" || bad "regsvr32 failed"
    shot="$WORK/pane-${dpi}dpi.png"
    script="$WORK/steps-$dpi.txt"
    printf 'expect-reply visible\nleave\nscreenshot %s\n' "$shot" >"$script"
    wine "$PLAYER_HOST" --dpi-awareness per-monitor-v2 --pane-size 180x130 --script "$(winpath "$script")" \
        "$(winpath "$MARKED")" 2>&1 | tr -d "\r" |
        sed 's/^/      /'
    [ "${PIPESTATUS[0]}" -eq 0 ] && ok "PlayerHost showed Reply for the marked file" || bad "PlayerHost failed"
    wine_quiet regsvr32 /u /s "$(winpath "$PLUGIN_DLL")" || bad "regsvr32 /u failed"
    [ -s "$shot" ] || { bad "no screenshot $shot"; continue; }
    read -r w h x y <<<"$(button_box "$shot" "$dpi")"
    want_w=$((150 * dpi / 96)) want_h=$((108 * dpi / 96)) want_at=$((10 * dpi / 96))
    say "   $shot: Reply ${w:-?} x ${h:-?} at (${x:-?}, ${y:-?}) of the pane"
    if [ "${w:-0}" = "$want_w" ] && [ "${h:-0}" = "$want_h" ] && [ "${x:-}" = "$want_at" ] && [ "${y:-}" = "$want_at" ]; then
        ok "Reply is $want_w x $want_h at ($want_at, $want_at), as the $dpi-DPI layout has it"
    else
        bad "Reply was to be $want_w x $want_h at ($want_at, $want_at)"
    fi
done
wineserver -k >/dev/null 2>&1

demo_finish
