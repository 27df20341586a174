#!/usr/bin/env bash
# cppcheck over the production sources (DravlinPlugin/, Sentrik/) as the mingw build sees them:
#   cppcheck.sh SOURCE_DIR WORK_DIR
# Any finding fails. A finding that is not a fault is suppressed on its line
# (// cppcheck-suppress id) with its reason; no check is switched off for the tree.
set -euo pipefail
src=$1 work=$2
mkdir -p "$work"
out="$work/cppcheck.txt"
cppcheck --quiet --std=c++17 --language=c++ --platform=win32A -j "${CPPCHECK_JOBS:-8}" \
    --enable=warning,style,performance,portability --inline-suppr --error-exitcode=1 \
    --suppress=missingIncludeSystem --cppcheck-build-dir="$work" \
    -D_WIN32 -D__MINGW32__ '-D__CRT_UUID_DECL(type,l,w1,w2,b1,b2,b3,b4,b5,b6,b7,b8)='  -DWIN32_LEAN_AND_MEAN=1 -D_WIN32_WINNT=0x0601 -DWINVER=0x0601 \
    -I "$src/DravlinPlugin" -I "$src/Sentrik" \
    --template='{file}:{line}: {severity} [{id}] {message}' \
    "$src/DravlinPlugin" "$src/Sentrik" 2>"$out" && rc=0 || rc=$?
if [ $rc -ne 0 ] || [ -s "$out" ]; then
    cat "$out"
    echo "cppcheck: $(grep -c '\[' "$out" || true) findings" >&2
    exit 1
fi
echo "cppcheck: no findings in $(find "$src/DravlinPlugin" "$src/Sentrik" -name '*.cpp' | wc -l) files"
