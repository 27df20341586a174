#!/usr/bin/env bash
# The build's own makensis command, run under a Turkish locale (made here with localedef, since the
# machine need not have it): it still makes the setup program, byte for byte the one the build made
# when the build is unsigned (a signed uninstaller carries its signing time).
#   setup-locale.sh WORK_DIR BUILT_SETUP SIGNED(0|1) VERSION COPYRIGHT COMMAND...
set -euo pipefail
work=$1 built=$2 signed=$3 version=$4 copyright=$5
shift 5
rm -rf "$work"
mkdir -p "$work/locale"
localedef -i tr_TR -f UTF-8 "$work/locale/tr_TR.UTF-8" >"$work/localedef.log" 2>&1 ||
    { cat "$work/localedef.log"; echo "FAIL: cannot make the Turkish locale"; exit 1; }
export LOCPATH="$work/locale" LANG=tr_TR.UTF-8
unset LC_ALL LC_CTYPE LC_MESSAGES LANGUAGE
if locale 2>&1 | grep -q "Cannot set"; then
    echo "FAIL: the Turkish locale does not take effect"
    exit 1
fi
echo "locale: $(locale | grep LC_CTYPE)"
"$@" "$work/setup.exe" "$version" "$copyright" || { echo "FAIL: the build's makensis command failed under $LANG"; exit 1; }
if [ "$signed" = 0 ] && ! cmp "$built" "$work/setup.exe"; then
    echo "FAIL: under $LANG the setup program differs from the build's $built"
    exit 1
fi
echo "made under $LANG: $(stat -c %s "$work/setup.exe") bytes"
