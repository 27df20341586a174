#!/usr/bin/env bash
# A crash inside the shipped plug-in DLL, debugged with gdb through Wine's debugger (winedbg --gdb):
# with the DLL's debug file beside it (found through its .gnu_debuglink) the backtrace names our
# function and its source file; with the stripped DLL alone it cannot.
#   backtrace.sh WINE_RUN CRASH_HOST DLL DEBUG_FILE WORK_DIR
# Wine's debugger runs through the tree's wine-run, in the tree's prefix and display.
set -euo pipefail
wine_run=$1 host=$2 dll=$3 debug=$4 work=$5
rm -rf "$work"
mkdir -p "$work/with" "$work/without"
cp "$dll" "$debug" "$work/with/"
cp "$dll" "$work/without/"

# Wine shows the Linux root as drive Z:.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

# A free port for the debugger's stub; each run asks for its own.
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

backtrace() {
    local dir=$1 port pid out
    port=$(free_port)
    timeout 90 "$wine_run" winedbg --gdb --port "$port" --no-start "$(windows_path "$host")" \
        "$(windows_path "$dir/$(basename "$dll")")" >"$dir/winedbg.log" 2>&1 &
    pid=$!
    # The stub takes one connection only: gdb itself waits for it to listen (tcp auto-retry).
    timeout 90 gdb -nx -batch -ex "set pagination off" -ex "set tcp connect-timeout 60" \
        -ex "target remote 127.0.0.1:$port" -ex continue -ex bt \
        >"$dir/gdb.log" 2>&1 || true
    wait "$pid" || true
    grep -E '^#[0-9]|signal' "$dir/gdb.log" || true
}

rc=0
echo "== with the debug file"
with=$(backtrace "$work/with")
echo "$with"
grep -q 'SIGSEGV' <<<"$with" || { echo "FAIL: no crash seen"; rc=1; }
grep -Eq '^#0 .*CComModule::GetClassObject .* at /dravlin/DravlinPlugin/kit/Module\.cpp:[0-9]+' <<<"$with" ||
    { echo "FAIL: the crashing frame does not name CComModule::GetClassObject in kit/Module.cpp"; rc=1; }

echo "== without it"
without=$(backtrace "$work/without")
echo "$without"
grep -q 'SIGSEGV' <<<"$without" || { echo "FAIL: no crash seen"; rc=1; }
grep -q 'GetClassObject' <<<"$without" && { echo "FAIL: the function is named without the debug file"; rc=1; }
exit $rc
