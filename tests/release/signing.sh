#!/usr/bin/env bash
# Signs copies of this tree's shipped files as a signed release build does (scripts/ship-file.sh),
# with a throwaway root and a code-signing certificate made here by openssl, whose key is encrypted
# (SIGN_PASS). Every signed copy verifies against that root and against no other; a copy changed
# after signing does not verify. A certificate that is expired, not yet valid or not for code
# signing fails the signing with the reason, and so does an encrypted key without SIGN_PASS, at once
# and without asking for the pass phrase. A signed binary keeps its CodeView entry and store keys, so
# it still matches the PDB beside the file it was made from. The copies stay in WORK_DIR/signed for
# signed_copies_test.
#   signing.sh ROOT_DIR LLVM_BIN WORK_DIR FILE...
set -euo pipefail
root_dir=$1 llvm_bin=$2 work=$3
shift 3
rm -rf "$work"
mkdir -p "$work/signed" "$work/ca"
cd "$work/ca"

quiet() { "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; "$@"; }; }
quiet openssl req -x509 -newkey rsa:2048 -nodes -keyout root.key -out root.pem -days 2 -subj "/CN=Dravlin Test Root" \
    -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign"
quiet openssl req -x509 -newkey rsa:2048 -nodes -keyout other-root.key -out other-root.pem -days 2 \
    -subj "/CN=Another Root" -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign"
quiet openssl req -newkey rsa:2048 -passout pass:throwaway -keyout signer.key -out signer.csr -subj "/CN=Orbanek Test Signer"
printf '%s\n' "basicConstraints=CA:FALSE" "keyUsage=critical,digitalSignature" "extendedKeyUsage=codeSigning" >signer.ext
quiet openssl x509 -req -in signer.csr -CA root.pem -CAkey root.key -CAcreateserial -days 2 -extfile signer.ext -out signer.pem
cat signer.pem root.pem >chain.pem

# The same key under certificates that must not sign: dates given to a minimal CA of openssl's own.
printf '%s\n' "[ca]" "default_ca=ca" "[ca]" "database=index.txt" "new_certs_dir=." "serial=serial" \
    "default_md=sha256" "policy=policy" "unique_subject=no" "[policy]" "commonName=supplied" >ca.cnf
: >index.txt
echo 01 >serial
printf '%s\n' "basicConstraints=CA:FALSE" "keyUsage=critical,digitalSignature" "extendedKeyUsage=serverAuth" >server.ext
issue() { # NAME START END EXTENSIONS
    quiet openssl ca -batch -notext -config ca.cnf -cert root.pem -keyfile root.key -passin pass:throwaway \
        -in signer.csr -startdate "$2" -enddate "$3" -extfile "$4" -out "$1.pem"
    cat "$1.pem" root.pem >"chain-$1.pem"
}
issue expired 20200101000000Z 20201231000000Z signer.ext
issue not-yet-valid 20990101000000Z 20991231000000Z signer.ext
issue server-only "$(date -u +%Y%m%d000000Z)" 20991231000000Z server.ext

rc=0
fail() { echo "FAIL: $*"; rc=1; }
for file in "$@"; do
    name=$(basename "$file")
    signed="$work/signed/$name"
    SIGN_CERT="$work/ca/chain.pem" SIGN_KEY="$work/ca/signer.key" SIGN_PASS=throwaway \
        "$root_dir/scripts/ship-file.sh" "$file" "$signed" || { fail "$name: signing failed"; continue; }
    if out=$(osslsigncode verify -CAfile "$work/ca/root.pem" -in "$signed" 2>&1) &&
        grep -q "Signature verification: ok" <<<"$out"; then
        echo "verifies: $name ($(grep -m1 'Message digest algorithm' <<<"$out" | tr -s ' '))"
    else
        fail "$name does not verify against the test root:"$'\n'"$out"
    fi
    grep -q "Message digest algorithm *: SHA256" <<<"$out" || fail "$name: not signed with SHA-256"
    pdb="${file%.*}.pdb"
    if [ -f "$pdb" ]; then
        store="$root_dir/scripts/symbolstore.py"
        if python3 "$store" check "$llvm_bin" "$signed" "$pdb" &&
            [ "$(python3 "$store" ids "$signed")" = "$(python3 "$store" ids "$file")" ]; then
            echo "matches its PDB once signed: $name ($(python3 "$store" ids "$signed"))"
        else
            fail "$name: the signed copy no longer matches $(basename "$pdb")"
        fi
    fi
    osslsigncode verify -CAfile "$work/ca/other-root.pem" -in "$signed" >/dev/null 2>&1 &&
        fail "$name verifies against a root that did not sign it"
    # One byte of the image changed after signing: the page hash no longer matches.
    changed="$work/changed-$name"
    cp "$signed" "$changed"
    size=$(stat -c %s "$changed")
    offset=$((size / 3))
    byte=$(od -An -tu1 -j "$offset" -N1 "$changed" | tr -d ' ')
    printf "$(printf '\\%03o' $(((byte + 1) % 256)))" | dd of="$changed" bs=1 seek="$offset" conv=notrunc status=none
    if osslsigncode verify -CAfile "$work/ca/root.pem" -in "$changed" >/dev/null 2>&1; then
        fail "$name still verifies with byte $offset changed"
    else
        echo "fails once changed: $name (byte $offset)"
    fi
done
# A certificate that must not sign, or a key that cannot be read without SIGN_PASS: the signing fails,
# names the reason and leaves no copy. The encrypted key runs without a terminal and must not wait.
first=$1
refused() { # WHAT REASON VARIABLES...
    local what=$1 reason=$2 out
    shift 2
    rm -f "$work/refused.dll"
    if out=$(env "$@" timeout 60 setsid -w "$root_dir/scripts/ship-file.sh" "$first" "$work/refused.dll" </dev/null 2>&1); then
        fail "$what: signing succeeded"
    elif ! grep -q -- "$reason" <<<"$out"; then
        fail "$what: the failure does not say '$reason':"$'\n'"$out"
    elif [ -e "$work/refused.dll" ]; then
        fail "$what: a copy was left behind"
    else
        echo "refused: $what ($(grep -m1 -- "$reason" <<<"$out" | tr -s ' \t' ' '))"
    fi
}
for cert in expired:"certificate has expired" not-yet-valid:"certificate is not yet valid" \
    server-only:"Unsupported Signer's certificate purpose"; do
    refused "a certificate ${cert%%:*}" "${cert#*:}" SIGN_CERT="$work/ca/chain-${cert%%:*}.pem" \
        SIGN_KEY="$work/ca/signer.key" SIGN_PASS=throwaway
done
refused "an encrypted key without SIGN_PASS" "SIGN_PASS is not set" -u SIGN_PASS SIGN_CERT="$work/ca/chain.pem" \
    SIGN_KEY="$work/ca/signer.key"
exit $rc
