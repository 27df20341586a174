#!/usr/bin/env bash
# Builds the shipped binaries of one tree again from a copy of the sources at another path, in a
# build dir of its own, some time after the tree's own build, and compares them (as linked,
# stripped and unsigned), their PDBs and their places in the symbol store byte for byte with the
# tree's own.
#   rebuild-and-compare.sh SOURCE_DIR BINARY_DIR TOOLCHAIN EPOCH WORK_DIR TARGET:FILE...
# FILE is the target's file in BINARY_DIR, with its PDB beside it. WORK_DIR (below BINARY_DIR) is
# made afresh.
set -euo pipefail
src=$1 bin=$2 toolchain=$3 epoch=$4 work=$5
shift 5
rm -rf "$work"
mkdir -p "$work/src"
# The sources as they are now, committed or not, without build trees and other ignored files.
git -C "$src" ls-files -z --cached --others --exclude-standard |
    (cd "$src" && tar --null -T - -cf -) | tar -C "$work/src" -xf -
targets=()
for pair in "$@"; do targets+=(--target "${pair%%:*}-shipped"); done
if [ -n "$epoch" ]; then export SOURCE_DATE_EPOCH="$epoch"; else unset SOURCE_DATE_EPOCH; fi
unset SIGN_CERT SIGN_KEY SIGN_PASS SIGN_TIMESTAMP_URL
cmake -S "$work/src" -B "$work/build" -DCMAKE_TOOLCHAIN_FILE="$work/src/cmake/$(basename "$toolchain")" \
    -DCMAKE_BUILD_TYPE=Release -DDIST_DIR="$work/dist" -DDRAVLIN_TESTS=OFF >"$work/configure.log" 2>&1 ||
    { cat "$work/configure.log"; exit 1; }
cmake --build "$work/build" "${targets[@]}" >"$work/build.log" 2>&1 || { tail -40 "$work/build.log"; exit 1; }

rc=0
compare() {
    if cmp "$1" "$2"; then
        echo "same: $1 ($(stat -c %s "$1") bytes)"
    else
        echo "DIFFERENT: $1 and $2"
        rc=1
    fi
}
for pair in "$@"; do
    file=${pair#*:}
    rebuilt="$work/build/${file#"$bin"/}"
    compare "$file" "$rebuilt"
    compare "${file%.*}.pdb" "${rebuilt%.*}.pdb"
    compare "$file.stored" "$rebuilt.stored"
done
exit $rc
