#!/usr/bin/env bash
# Makes the shipped copy of one built binary (or of the setup program):
#   ship-file.sh IN OUT
# With SIGN_CERT and SIGN_KEY set, OUT is IN signed with Authenticode (SHA-256) by osslsigncode,
# with SIGN_PASS for an encrypted key and a time stamp from SIGN_TIMESTAMP_URL when given, and then
# verified against the chain in SIGN_CERT: a certificate that is expired, not yet valid or not for
# code signing fails here, not on the user's machine. Without them OUT is a plain copy. With
# DRAVLIN_EPOCH_FILE naming a file that holds a Unix time, OUT gets that file time: the copies that
# the setup program packs (it records their times) carry the commit's.
set -euo pipefail
in=$1 out=$2
tmp="$out.part"
rm -f "$tmp"
trap 'rm -f "$tmp"' EXIT
mkdir -p "$(dirname "$out")"
fail() {
    echo "ship-file.sh: $(basename "$out"): $*" >&2
    exit 1
}
if [ -n "${SIGN_CERT:-}" ]; then
    # An encrypted key without SIGN_PASS would make osslsigncode ask on the terminal, once per file
    # and from parallel steps at once: refuse instead.
    if [ -z "${SIGN_PASS:-}" ] && ! openssl pkey -in "$SIGN_KEY" -passin pass: -noout </dev/null >/dev/null 2>&1; then
        fail "the key $SIGN_KEY is encrypted (or unreadable) and SIGN_PASS is not set; set SIGN_PASS to its pass phrase"
    fi
    args=(sign -h sha256 -certs "$SIGN_CERT" -key "$SIGN_KEY" -n "Vistrel Plugin")
    [ -n "${SIGN_TIMESTAMP_URL:-}" ] && args+=(-ts "$SIGN_TIMESTAMP_URL")
    # The password goes through a pipe: on a command line any process could read it.
    if [ -n "${SIGN_PASS:-}" ]; then
        printf '%s' "$SIGN_PASS" | osslsigncode "${args[@]}" -readpass - -in "$in" -out "$tmp" >/dev/null ||
            fail "osslsigncode could not sign $in"
    else
        osslsigncode "${args[@]}" -in "$in" -out "$tmp" </dev/null >/dev/null || fail "osslsigncode could not sign $in"
    fi
    if ! verified=$(osslsigncode verify -CAfile "$SIGN_CERT" -in "$tmp" 2>&1) ||
        ! grep -q "Signature verification: ok" <<<"$verified"; then
        why=$(grep -E "^\s*Error:|Unsupported|verification: failed" <<<"$verified" | sort -u | head -5)
        fail "the signed copy does not verify against the chain in $SIGN_CERT:"$'\n'"${why:-$verified}"
    fi
else
    cp "$in" "$tmp"
fi
epoch=""
[ -n "${DRAVLIN_EPOCH_FILE:-}" ] && epoch=$(cat "$DRAVLIN_EPOCH_FILE")
[ -n "$epoch" ] && touch -d "@$epoch" "$tmp"
mv -f "$tmp" "$out"
