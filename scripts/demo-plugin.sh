#!/usr/bin/env bash
# The plug-in as the player sees it: registered with regsvr32, found in the UI plug-in list, its pane
# opened in the player stand-in, "Reply" for a marked file, the hot look, the press that starts the
# companion, the unmarked file, the Print command, and unregistration.
# Run by demo.sh inside a virtual X server, in the demo prefix of the bitness it names (its Wine
# settings from dravlin_wine_env); does not install or build.
#   demo-plugin.sh 32|64     the x86 tree's plug-in and player stand-in, or the x64 tree's
#   DIST_DIR  where DravlinPlugin.dll is (default: the build's DIST_DIR, else $ROOT_DIR/dist, and its
#             x64/ for 64)
set -uo pipefail
BITS=${1:?demo-plugin: name the bitness, 32 or 64}
source "$(dirname "$0")/env.sh"
# In the 64-bit prefix `wine reg` is the 32-bit reg.exe: the registry is read and written in the
# 64-bit view there, where the 64-bit player and plug-in look.
VIEW=()
BUILD_DIR="$X86_BUILD_DIR"
TREE=X86
if [ "$BITS" = 64 ]; then
    BUILD_DIR="$X64_BUILD_DIR"
    TREE=X64
    VIEW=(/reg:64)
fi

source "$(dirname "$0")/demo-steps.sh"
demo_dist_dir
PLUGIN_DLL="$DIST_DIR/DravlinPlugin.dll"
PLAYER_HOST="$BUILD_DIR/hosts/PlayerHost/PlayerHost.exe"
STANDINS="$BUILD_DIR/support/standins"
WORK="$BUILD_DIR/demo-plugin"
CLSID="{98087140-3C14-4A0F-98A8-A72535960ED8}"
UIPLUGIN_KEY="HKLM\\SOFTWARE\\Microsoft\\MediaPlayer\\UIPlugins\\$CLSID"
CLASS_KEY="HKCR\\CLSID\\$CLSID"
VENDOR_KEY="HKLM\\Software\\Orbanek\\Vistrel"

step=0
TAG="demo-plugin"
[ "$BITS" = 64 ] && TAG="demo-plugin x64"
heading() { step=$((step + 1)); echo; say "$step. $*"; }
wine_reg() { wine_quiet reg "$@" "${VIEW[@]}"; }

for f in "$PLUGIN_DLL" "$PLAYER_HOST" "$STANDINS/Vistrel.exe" "$STANDINS/Pictavo.exe"; do
    [ -f "$f" ] || { say "missing $f (build first)"; exit 1; }
done

rm -rf "$WORK"
mkdir -p "$WORK/Vistrel" "$WORK/screenshots"
# The media lie where a user keeps them: the Videos folder of the prefix's own user.
WINE_USER="$(id -un)"
MEDIA="$WINEPREFIX/drive_c/users/$WINE_USER/Videos"
[ -d "$MEDIA" ] && [ ! -L "$MEDIA" ] || { say "no Videos folder of the prefix's own in $MEDIA"; exit 1; }
media_winpath() { echo "C:\\users\\$WINE_USER\\Videos\\${1##*/}"; }
LOG="$WORK/standin.log"
export DRAVLIN_STANDIN_LOG="$(winpath "$LOG")"
export DRAVLIN_STANDIN_SHOW=3

heading "register the $BITS-bit $(winpath "$PLUGIN_DLL") with regsvr32"
if wine_quiet regsvr32 /s "$(winpath "$PLUGIN_DLL")"; then ok "regsvr32 answered 0"; else bad "regsvr32 failed"; fi
entry="$(wine_reg query "$UIPLUGIN_KEY")"
echo "$entry" | sed -n 's/^ \+/      /p'
if echo "$entry" | grep -q "Capabilities.*0x40000004" && echo "$entry" | grep -q "FriendlyName.*RT_STRING/#102"; then
    ok "the player's UIPlugins list holds the plug-in"
else
    bad "no UIPlugins entry with Capabilities 0x40000004"
fi
if [ "$BITS" = 64 ]; then
    if wine_quiet reg query "$CLASS_KEY\\InprocServer32" /reg:64 | grep -qiF "$(winpath "$PLUGIN_DLL")" &&
        ! wine_quiet reg query "$CLASS_KEY" /reg:32 >/dev/null 2>&1; then
        ok "the 64-bit regsvr32 wrote the class into the 64-bit registry view only"
    else
        bad "the class is not in the 64-bit view alone"
    fi
fi

heading "install the companion stand-ins as their installer would"
cp "$STANDINS/Vistrel.exe" "$STANDINS/Pictavo.exe" "$WORK/Vistrel/"
APP_PATH="$(winpath "$WORK/Vistrel")"
wine_reg add "$VENDOR_KEY" /v CURRENTVERSION /t REG_SZ /d 2.0 /f >/dev/null &&
    wine_reg add "$VENDOR_KEY\\2.0" /v AppPath /t REG_SZ /d "$APP_PATH" /f >/dev/null &&
    ok "$VENDOR_KEY CURRENTVERSION=2.0, $VENDOR_KEY\\2.0 AppPath=$APP_PATH" || bad "registry entries not written"

heading "make a marked and two unmarked media files"
MARKED="$MEDIA/reply me.wmv"
PLAIN1="$MEDIA/holiday.wmv"
PLAIN2="$MEDIA/concert.wmv"
{ head -c 3000 /dev/zero | tr '\0' 'x'; printf '\nproduced by the companion $dravlin 2.0\n'; head -c 3000 /dev/zero | tr '\0' 'y'; } >"$MARKED"
head -c 6000 /dev/zero | tr '\0' 'z' >"$PLAIN1"
printf 'a plain $DRAVLIN-less file\n' >"$PLAIN2"
say "   marked:   $(media_winpath "$MARKED") ($(stat -c %s "$MARKED") bytes, contains \$dravlin)"
say "   unmarked: $(media_winpath "$PLAIN1"), $(media_winpath "$PLAIN2")"

SHOWN="$WORK/screenshots/reply-shown.png"
HOT="$WORK/screenshots/reply-hot.png"
HIDDEN="$WORK/screenshots/reply-hidden.png"
SCRIPT="$WORK/steps.txt"
cat >"$SCRIPT" <<EOF
# item change 1 (counted): the marked file is current
expect-reply visible
leave
screenshot $SHOWN
hover
screenshot $HOT
press
wait 1500
leave
# item changes 2 to 4 are not counted by the plug-in: Reply keeps its state
next
expect-reply visible
next
prev
# item change 5 is counted again: the unmarked file is judged
next
expect-reply hidden
screenshot $HIDDEN
print 30
wait 1500
EOF

heading "run PlayerHost with a playlist (marked, unmarked, unmarked) and a script"
sed 's/^/      | /' "$SCRIPT"
host_out="$WORK/playerhost.txt"
wine "$PLAYER_HOST" --script "$(winpath "$SCRIPT")" --pane-size 180x130 \
    "$(media_winpath "$MARKED")" "$(media_winpath "$PLAIN1")" "$(media_winpath "$PLAIN2")" 2>/dev/null | tr -d '\r' | tee "$host_out" | sed 's/^/      /'
host_rc=${PIPESTATUS[0]}
if [ "$host_rc" -eq 0 ]; then ok "every script step did what it should"; else bad "PlayerHost exited with $host_rc"; fi
grep -q 'created by class id; DefaultWidth 100, DefaultHeight 100' "$host_out" &&
    ok "found through UIPlugins, created by its class id, 100x100 by default" || bad "the plug-in was not created"
grep -q '"Vistrel Plugin" ("Description of Vistrel Plugin ")' "$host_out" &&
    ok "friendly name and description resolved from the DLL's string resources" || bad "names not resolved"

heading "the same plug-in handed Wine's own player core (no events: each pane's Create judges the item)"
wine_script="$WORK/wine-core-steps.txt"
printf 'expect-reply visible\nnext\nexpect-reply hidden\nprev\nexpect-reply visible\n' >"$wine_script"
wine "$PLAYER_HOST" --wine-core --script "$(winpath "$wine_script")" "$(media_winpath "$MARKED")" "$(media_winpath "$PLAIN1")" \
    2>/dev/null | tr -d '\r' | grep -E 'core:|SetCore|current item|Reply is|script done' | sed 's/^/      /'
if [ "${PIPESTATUS[0]}" -eq 0 ]; then ok "with Wine's core: Reply for the marked file, none for the unmarked one"; else bad "the run with Wine's core failed"; fi

heading "what the companion stand-ins received"
sleep 1
if [ -f "$LOG" ]; then sed 's/^/      /' "$LOG"; else bad "no stand-in was started"; touch "$LOG"; fi
vistrel_cmd="$(awk '/^program .*Vistrel.exe$/{f=1} f&&/^cmdline /{sub(/^cmdline /,""); print; exit}' "$LOG")"
vistrel_show="$(awk '/^program .*Vistrel.exe$/{f=1} f&&/^show /{print $2; exit}' "$LOG")"
pictavo_cmd="$(awk '/^program .*Pictavo.exe$/{f=1} f&&/^cmdline /{sub(/^cmdline /,""); print; exit}' "$LOG")"
pictavo_show="$(awk '/^program .*Pictavo.exe$/{f=1} f&&/^show /{print $2; exit}' "$LOG")"
want_reply="\"$(media_winpath "$MARKED")\""
want_print="\"$(media_winpath "$PLAIN2")\" 0.250000 "
case "$vistrel_cmd" in
    *"$want_reply") ok "Reply started Vistrel.exe with $want_reply (show command $vistrel_show)" ;;
    *) bad "Vistrel.exe was to get $want_reply; its command line: ${vistrel_cmd:-<not started>}" ;;
esac
[ "$vistrel_show" = "1" ] || bad "Vistrel.exe was to be started with SW_SHOWNORMAL (1), got ${vistrel_show:-nothing}"
case "$pictavo_cmd" in
    *"$want_print") ok "Print started Pictavo.exe with [$want_print]: 30 s of 120 (show command $pictavo_show)" ;;
    *) bad "Pictavo.exe was to get [$want_print]; its command line: [${pictavo_cmd:-<not started>}]" ;;
esac
[ "$pictavo_show" = "0" ] || bad "Pictavo.exe was to be started hidden (0), got ${pictavo_show:-nothing}"

heading "screenshots"
for shot in "$SHOWN" "$HOT" "$HIDDEN"; do
    if [ -s "$shot" ]; then say "   $shot"; else bad "missing $shot"; fi
done
# The Reply button sits at (18, 110) of the window's client area; its mean colour tells the two faces apart.
mean_rgb() { convert "$1" -crop 150x108+18+110 +repage -resize 1x1\! -format '%[fx:int(255*r)] %[fx:int(255*g)] %[fx:int(255*b)]' info: 2>/dev/null; }
if command -v convert >/dev/null 2>&1 && [ -s "$SHOWN" ] && [ -s "$HOT" ]; then
    read -r sr sg sb <<<"$(mean_rgb "$SHOWN")"
    read -r hr hg hb <<<"$(mean_rgb "$HOT")"
    say "   mean colour of the button: shown $sr,$sg,$sb; hot $hr,$hg,$hb"
    if [ "$((hb - hr))" -gt 40 ] && [ "$((sb - sr))" -lt 20 ]; then ok "the hot face is blue, the normal face gray"; else bad "the hot look did not show"; fi
fi
say "   reply-shown: the marked file is current, \"Reply\" shown in its normal face (bitmap 112)"
say "   reply-hot:   the mouse over it, the hot face (bitmap 111)"
say "   reply-hidden: the unmarked file judged at item change 5, no \"Reply\""

heading "unregister with regsvr32 /u"
if wine_quiet regsvr32 /u /s "$(winpath "$PLUGIN_DLL")"; then ok "regsvr32 /u answered 0"; else bad "regsvr32 /u failed"; fi
if wine_reg query "$UIPLUGIN_KEY" >/dev/null 2>&1; then bad "the UIPlugins entry is still there"; else ok "UIPlugins entry gone"; fi
if wine_reg query "$CLASS_KEY" >/dev/null 2>&1; then bad "the class key is still there"; else ok "class key gone"; fi
wine_reg delete "HKLM\\Software\\Orbanek" /f >/dev/null 2>&1

demo_finish
