#!/usr/bin/env bash
# What ./demo.sh --build-only says about signing when only SIGN_KEY or only SIGN_CERT is set: one
# message, from one place, that names the missing variable, and the build stops before anything is
# built. A build dir of its own below WORK_DIR; the configure step fails before dist/ is touched.
#   signing-message.sh ROOT_DIR WORK_DIR
set -euo pipefail
root_dir=$1 work=$2
rm -rf "$work"
mkdir -p "$work"
: >"$work/key.pem"
rc=0
for case in "SIGN_KEY=$work/key.pem:SIGN_CERT" "SIGN_CERT=$work/key.pem:SIGN_KEY"; do
    given=${case%:*} missing=${case##*:}
    set +e
    out=$(env -u SIGN_CERT -u SIGN_KEY -u SIGN_PASS "$given" BUILD_DIR="$work/build" "$root_dir/demo.sh" --build-only 2>&1)
    status=$?
    set -e
    said=$(grep -E "SIGN_(CERT|KEY)" <<<"$out" || true)
    if [ "$status" -eq 0 ]; then
        echo "FAIL: only ${given%%=*}: the build went on"
        rc=1
    elif [ "$(grep -c . <<<"$said")" -ne 1 ] || ! grep -q "$missing is not" <<<"$said"; then
        echo "FAIL: only ${given%%=*}: expected one line saying that $missing is not set, got:"$'\n'"$said"
        rc=1
    else
        echo "said once: $said"
    fi
done
exit $rc
