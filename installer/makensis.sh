#!/usr/bin/env bash
# Builds a setup program from a folder laid out as dist/:
#   makensis.sh NSI FILES PACKED OUT VERSION COPYRIGHT [MAKENSIS ARGS...]
# makensis runs in the C locale: its own headers do not parse under some locales (Turkish among them,
# where the case rules of i differ), and the bytes it writes must not depend on the user's settings.
set -euo pipefail
nsi=$1 files=$2 packed=$3 out=$4 version=$5 copyright=$6
shift 6
export LC_ALL=C
unset LANGUAGE
exec makensis -V2 -NOCD "$@" -DFILES="$files" -DPACKED="$packed" -DOUTFILE="$out" -DVERSION="$version" \
    -DCOPYRIGHT="$copyright" "$nsi"
