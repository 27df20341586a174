#!/usr/bin/env bash
# clang-tidy over the production sources (DravlinPlugin/, Sentrik/) with the mingw target and the
# compile commands of a tree, leaving out the files that another tree's compile commands name (the
# x64 tree lints what only it builds, the partner, beside the x86 tree's run):
#   clang-tidy.sh SOURCE_DIR BUILD_DIR [OTHER_COMPILE_COMMANDS]
# Any finding fails. A finding that is not a fault is suppressed on its line (NOLINT(check)) with
# its reason; no family is switched off.
set -euo pipefail
src=$1 tree=$2 other=${3:-}
checks='-*,bugprone-*,cert-*,clang-analyzer-*,performance-*'
list="$(mktemp)"
dbs="$(mktemp -d)"
trap 'rm -rf "$list" "$dbs"' EXIT
# The tree's compile commands, less what only the tree's newer clang knows (clang-tidy's own clang
# would refuse it): the option that keeps the command line out of the debug information. Files that
# the other tree's commands hold are that tree's run.
python3 - "$src" "$tree" "$other" "$dbs" >"$list" <<'PY'
import json, os, sys
src, tree, other, db = os.path.realpath(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
seen = set(os.path.realpath(e["file"]) for e in json.load(open(other))) if other else set()
entries = json.load(open(os.path.join(tree, "compile_commands.json")))
for entry in entries:
    if "command" in entry:
        entry["command"] = entry["command"].replace(" -gno-codeview-command-line", "")
json.dump(entries, open(os.path.join(db, "compile_commands.json"), "w"))
for entry in entries:
    f = os.path.realpath(entry["file"])
    rel = os.path.relpath(f, src)
    if rel.split(os.sep)[0] in ("DravlinPlugin", "Sentrik") and f.endswith(".cpp") and f not in seen:
        seen.add(f)
        print(db + "\t" + f)
PY
[ -s "$list" ] || { echo "no compile commands of DravlinPlugin/ or Sentrik/ in $tree${other:+ beside $other}" >&2; exit 1; }
gcc_include() { # the C++ headers of a mingw g++
    "$1" -x c++ -E -v - </dev/null 2>&1 | sed -n '/<...> search starts/,/End of search/p' | grep '^ /' | grep 'c++'
}
tidy_one() {
    local tree=$1 file=$2 compiler target args=()
    compiler=$(python3 -c 'import json,sys,shlex,os
for e in json.load(open(sys.argv[1])):
    if os.path.realpath(e["file"]) == sys.argv[2]:
        print((shlex.split(e["command"]) if "command" in e else e["arguments"])[0]); break' "$tree/compile_commands.json" "$file")
    # A mingw g++ names its target and its C++ headers itself; clang's commands carry both.
    case "$(basename "$compiler")" in
    *-g++*)
        target=$(basename "$compiler" | sed 's/-g++.*//')
        args=(--extra-arg-before=--target="$target" --extra-arg=-nostdinc++)
        for dir in $(gcc_include "$compiler"); do args+=(--extra-arg=-isystem"$dir"); done
        ;;
    esac
    clang-tidy --quiet -p "$tree" --checks="$checks" --warnings-as-errors='*' \
        --header-filter="$src/(DravlinPlugin|Sentrik)/.*|.*/layer-roots/.*" "${args[@]}" "$file" 2>&1 |
        grep -v -E '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$|^Suppressed [0-9]+ warnings|^Use -header-filter' || true
}
export -f tidy_one gcc_include
export src checks
out="$(tr '\t' ' ' <"$list" | xargs -P "${TIDY_JOBS:-8}" -L1 bash -c 'tidy_one "$0" "$1"')"
files=$(wc -l <"$list")
# A finding in a header shows once for each file that includes it. One without a place (a token
# that a system header's macro pastes together, such as mingw-w64's __MSABI_LONG suffix 'l') is no
# line of ours.
findings="$(grep -E '^/.*: (warning|error):' <<<"$out" | sort -u || true)"
if [ -n "$findings" ]; then
    echo "$out"
    echo "clang-tidy: $(wc -l <<<"$findings") findings in $files files:" >&2
    echo "$findings" >&2
    exit 1
fi
echo "clang-tidy: no findings in $files files ($checks)"
