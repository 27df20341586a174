#!/usr/bin/env bash
# cmake --install of both trees, as the release is made: the x86 tree, then the x64 tree, into a dist/
# of its own below WORK_DIR. SHA256SUMS then lists exactly the files of dist/ (the SDK's and the
# symbols too) and verifies. A file of another build in dist/ (one byte changed) keeps the x64 tree's
# install from writing SHA256SUMS and fails it with the reason, and installing one tree alone over a
# release takes SHA256SUMS away: dist/ is all of one build or clearly not a release.
#   install-release.sh X86_TREE X64_TREE WORK_DIR
set -euo pipefail
x86=$1 x64=$2 work=$3
rm -rf "$work"
mkdir -p "$work"
dist="$work/dist"
rc=0
fail() { echo "FAIL: $*"; rc=1; }
install() { cmake --install "$1" --prefix "$dist" >"$work/install.log" 2>&1; }
must_install() { install "$1" || { cat "$work/install.log"; exit 1; }; }

must_install "$x86"
[ -e "$dist/SHA256SUMS" ] && fail "the x86 tree's install alone wrote SHA256SUMS"
must_install "$x64"
[ -e "$dist/SHA256SUMS" ] || { fail "no SHA256SUMS once both trees are installed"; exit 1; }
(cd "$dist" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not verify"
listed=$(awk '{print $2}' "$dist/SHA256SUMS" | sort)
present=$(cd "$dist" && find . -type f ! -name SHA256SUMS | sed 's|^\./||' | sort)
if [ "$listed" != "$present" ]; then
    fail "SHA256SUMS does not list exactly the files of dist/ (< listed, > present):"$'\n'"$(diff <(echo "$listed") <(echo "$present") || true)"
else
    echo "SHA256SUMS lists all $(grep -c . <<<"$listed") files of dist/, $(grep -c '^sdk/' <<<"$listed") of them in sdk/"
fi

printf x >>"$dist/Sentrik.dll"
if install "$x64"; then
    fail "the x64 tree's install took a Sentrik.dll of another build for this one's"
elif ! grep -q "not this build's: Sentrik.dll" "$work/install.log"; then
    fail "the install failed without naming the file of another build:"$'\n'"$(cat "$work/install.log")"
else
    echo "refused: $(grep -m1 "not this build's" "$work/install.log" | sed 's/^ *//')"
fi
[ -e "$dist/SHA256SUMS" ] && fail "SHA256SUMS left beside a file of another build"

must_install "$x86"
must_install "$x64"
[ -e "$dist/SHA256SUMS" ] || fail "no SHA256SUMS after both trees were installed again"
must_install "$x86"
[ -e "$dist/SHA256SUMS" ] && fail "SHA256SUMS still there while only the x86 tree was installed again"
exit $rc
