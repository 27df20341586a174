#!/usr/bin/env bash
# A crash inside the shipped plug-in DLL as a field report has it: the host's unhandled-exception
# filter writes a minidump (crash_host DLL DUMP), and this side resolves the faulting address through
# the release's symbol store (minidump.py): our function, its source file and line. The same dump
# does not resolve from a store without the PDB, nor from one whose PDB comes from another build.
#   minidump.sh WINE_RUN CRASH_HOST DLL LLVM_BIN STORE OTHER_BUILD_PDB WORK_DIR
set -euo pipefail
wine_run=$1 host=$2 dll=$3 llvm=$4 store=$5 other_pdb=$6 work=$7
here=$(cd "$(dirname "$0")" && pwd)
name=$(basename "$dll")
rm -rf "$work"
mkdir -p "$work/dll"
# The shipped file alone in a folder: nothing of the build lies beside it.
cp "$dll" "$work/dll/"

# Wine shows the Linux root as drive Z:.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

"$wine_run" "$host" "$(windows_path "$work/dll/$name")" "$(windows_path "$work/crash.dmp")" >"$work/host.log" 2>&1 || true
if ! grep -q "dump written" "$work/host.log" || [ ! -s "$work/crash.dmp" ]; then
    echo "FAIL: the host wrote no dump:"
    cat "$work/host.log"
    exit 1
fi

rc=0
resolve() { python3 "$here/minidump.py" "$llvm" "$1" "$work/crash.dmp" 2>&1; }

echo "== through the store"
if out=$(resolve "$store"); then echo "$out"; else echo "$out"; echo "FAIL: the dump does not resolve"; rc=1; fi
first=$(grep -m1 '^frame: ' <<<"$out" || true)
grep -Eq '^frame: CComModule::GetClassObject\(.*\) at /dravlin/DravlinPlugin/kit/Module\.cpp:[0-9]+' <<<"$first" ||
    { echo "FAIL: the faulting frame is not CComModule::GetClassObject in kit/Module.cpp: $first"; rc=1; }

pdb_dir=$(cd "$store" && ls -d "${name%.*}.pdb"/*)
echo "== a store without the PDB"
mkdir -p "$work/without"
cp -r "$store/." "$work/without/"
rm -r "$work/without/$pdb_dir"
if out=$(resolve "$work/without"); then
    echo "$out"; echo "FAIL: resolved without the PDB"; rc=1
else
    echo "$out"
    grep -q "has no PDB" <<<"$out" || { echo "FAIL: not refused for the missing PDB"; rc=1; }
fi

echo "== a store with another build's PDB in its place"
mkdir -p "$work/other"
cp -r "$store/." "$work/other/"
cp "$other_pdb" "$work/other/$pdb_dir/${name%.*}.pdb"
if out=$(resolve "$work/other"); then
    echo "$out"; echo "FAIL: resolved through another build's PDB"; rc=1
else
    echo "$out"
    grep -q "PDB of another build" <<<"$out" || { echo "FAIL: not refused for the other build's PDB"; rc=1; }
fi
exit $rc
