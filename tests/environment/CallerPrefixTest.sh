#!/usr/bin/env bash
# The caller's Wine is left alone: test.sh's and demo.sh's prefix making, and a program run through
# the tree's wine-run, with WINEPREFIX and WINEPREFIX64 naming populated prefixes of the caller's
# (and WINEARCH, DISPLAY set), and a HOME of the test's own. Afterwards both prefixes are byte for
# byte what they were, no .wine exists in that HOME, and the prefixes were made in the build dir.
#   CallerPrefixTest.sh SOURCE_DIR WORK_DIR CLEAN_DIR WINE_RUN
set -u
root=$1 work=$2 clean=$3 wine_run=$4
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

rm -rf "$work"
mkdir -p "$work/home"
for name in theirs theirs64; do
    prefix="$work/$name"
    mkdir -p "$prefix/drive_c/users/someone/Documents" "$prefix.slots/0"
    printf 'WINE REGISTRY Version 2\n[Software\\\\Theirs]\n"Kept"="yes"\n' >"$prefix/user.reg"
    printf 'WINE REGISTRY Version 2\n' >"$prefix/system.reg"
    head -c 4096 /dev/urandom >"$prefix/drive_c/users/someone/Documents/letter.doc"
    echo "their slot" >"$prefix.slots/0/note"
done
# Every file's path, type, size, mode, time and content.
snapshot() {
    (cd "$work" && find theirs theirs.slots theirs64 theirs64.slots -printf '%p %y %s %m %T@ %l\n' | sort &&
        find theirs theirs.slots theirs64 theirs64.slots -type f -print0 | sort -z | xargs -0 sha256sum)
}
before=$(snapshot)

export HOME="$work/home" WINEPREFIX="$work/theirs" WINEPREFIX64="$work/theirs64" WINEARCH=win64 DISPLAY=:99
export BUILD_DIR="$work/build" DRAVLIN_CLEAN_DIR="$clean"
bash -c 'source "$1/scripts/env.sh" && dravlin_prefixes && dravlin_demo_prefixes' bash "$root" ||
    fail "the prefix making failed"
"$wine_run" cmd /c exit 7
[ $? -eq 7 ] || fail "a program run through $wine_run did not run"

after=$(snapshot)
if [ "$before" != "$after" ]; then
    fail "the caller's prefixes changed:"
    diff <(echo "$before") <(echo "$after") | head -20
fi
[ -e "$HOME/.wine" ] && fail "$HOME/.wine was made"
for made in "$BUILD_DIR/x86/demo-prefix/system.reg" "$BUILD_DIR/x64/demo-prefix/system.reg"; do
    [ -f "$made" ] || fail "no prefix made at ${made%/system.reg}"
done
rm -rf "$work/build"
[ "$failures" -eq 0 ] && echo "the caller's prefixes and home are as they were"
exit "$failures"
