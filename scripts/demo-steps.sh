# Sourced by the demo's parts: their checked steps. Set TAG first; each bad step counts in failures,
# and demo_finish ends the part with 0 only when none failed.
failures=0
say() { echo "[$TAG] $*"; }
ok() { say "   ok: $*"; }
bad() { say "   FAILED: $*"; failures=$((failures + 1)); }
winpath() { local p="Z:$1"; echo "${p//\//\\}"; }
# Wine's tools answer with CR LF.
wine_quiet() { wine "$@" 2>/dev/null | tr -d '\r'; return "${PIPESTATUS[0]}"; }

demo_finish() {
    echo
    if [ "$failures" -eq 0 ]; then
        say "all steps did what they should"
        exit 0
    fi
    say "$failures check(s) failed"
    exit 1
}
