#!/usr/bin/env bash
# Makes the shipped copy of one built binary (or of the setup program):
#   ship-file.sh IN OUT
# With SIGN_CERT and SIGN_KEY set, OUT is IN signed with Authenticode (SHA-256) by osslsigncode,
# with SIGN_PASS for an encrypted key and a time stamp from SIGN_TIMESTAMP_URL when given; without
# them OUT is a plain copy. With DRAVLIN_EPOCH_FILE naming a file that holds a Unix time, OUT gets that
# file time: the copies that the setup program packs (it records their times) carry the commit's.
set -euo pipefail
in=$1 out=$2
tmp="$out.part"
rm -f "$tmp"
trap 'rm -f "$tmp"' EXIT
mkdir -p "$(dirname "$out")"
if [ -n "${SIGN_CERT:-}" ]; then
    args=(sign -h sha256 -certs "$SIGN_CERT" -key "$SIGN_KEY" -n "Vistrel Plugin")
    [ -n "${SIGN_TIMESTAMP_URL:-}" ] && args+=(-ts "$SIGN_TIMESTAMP_URL")
    # The password goes through a pipe: on a command line any process could read it.
    if [ -n "${SIGN_PASS:-}" ]; then
        printf '%s' "$SIGN_PASS" | osslsigncode "${args[@]}" -readpass - -in "$in" -out "$tmp" >/dev/null
    else
        osslsigncode "${args[@]}" -in "$in" -out "$tmp" >/dev/null
    fi
else
    cp "$in" "$tmp"
fi
epoch=""
[ -n "${DRAVLIN_EPOCH_FILE:-}" ] && epoch=$(cat "$DRAVLIN_EPOCH_FILE")
[ -n "$epoch" ] && touch -d "@$epoch" "$tmp"
mv -f "$tmp" "$out"
