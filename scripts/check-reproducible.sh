#!/usr/bin/env bash
# Builds one commit twice (./demo.sh --build-only, unsigned), in two clones at two different paths one
# after the other, under different user settings (the first in the C locale, UTC and umask 022, the
# second in a Turkish locale, a time zone 14 hours ahead and umask 077), and compares every file of
# the two dist/ trees byte for byte (the shipped files, the SDK, SHA256SUMS and the symbols).
#   scripts/check-reproducible.sh [COMMIT] [WORK_DIR]
# COMMIT defaults to HEAD; the clones go into WORK_DIR (default: a new folder under /tmp), which the
# script removes at the end unless KEEP=1. Exit code 0 when the trees are identical.
set -euo pipefail
ROOT_DIR="$(cd "$(dirname "$0")/.." && pwd)"
commit="$(git -C "$ROOT_DIR" rev-parse "${1:-HEAD}")"
work="${2:-}"
made_work=0
if [ -z "$work" ]; then
    work="$(mktemp -d /tmp/dravlin-repro.XXXXXX)"
    made_work=1
fi
cleanup() {
    [ "${KEEP:-0}" = 1 ] && return
    rm -rf "$work/one" "$work/second-clone" "$work/locale"
    [ "$made_work" = 1 ] && rmdir "$work" 2>/dev/null || true
}
trap cleanup EXIT

# The Turkish locale need not be installed: it is made for the second build alone.
mkdir -p "$work/locale"
localedef -i tr_TR -f UTF-8 "$work/locale/tr_TR.UTF-8" >/dev/null 2>&1 ||
    { echo "localedef cannot make tr_TR.UTF-8" >&2; exit 1; }

# build DIR UMASK SETTINGS...: SETTINGS are the environment's locale and time zone for that build.
build() {
    local dir=$1 mask=$2
    shift 2
    [ -e "$dir" ] && { echo "$dir exists already" >&2; return 1; }
    git clone -q --no-checkout "$ROOT_DIR" "$dir"
    git -C "$dir" checkout -q "$commit"
    echo "== building $commit in $dir ($* umask $mask)"
    ( cd "$dir" && umask "$mask" && env -u SIGN_CERT -u SIGN_KEY -u SIGN_PASS -u SIGN_TIMESTAMP_URL -u SOURCE_DATE_EPOCH \
        -u BUILD_DIR -u DIST_DIR -u LC_ALL -u LANGUAGE "$@" ./demo.sh --build-only ) >"$dir.log" 2>&1 ||
        { tail -30 "$dir.log" >&2; return 1; }
}

build "$work/one" 022 LANG=C.UTF-8 TZ=UTC
build "$work/second-clone" 077 LOCPATH="$work/locale" LANG=tr_TR.UTF-8 TZ=Pacific/Kiritimati

echo "== comparing dist/"
( cd "$work/one/dist" && find . -type f | sort ) >"$work/files.one"
( cd "$work/second-clone/dist" && find . -type f | sort ) >"$work/files.two"
rc=0
if ! diff -u "$work/files.one" "$work/files.two"; then
    echo "!! the two dist/ trees hold different files"
    rc=1
fi
while read -r file; do
    if ! cmp -s "$work/one/dist/$file" "$work/second-clone/dist/$file"; then
        echo "!! differs: $file"
        rc=1
    fi
done <"$work/files.one"
cat "$work/one/dist/SHA256SUMS"
[ $rc -eq 0 ] && echo "== identical: $(wc -l <"$work/files.one") files"
exit $rc
