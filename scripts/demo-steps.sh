# Sourced by the demo's parts: their checked steps, each line marked with the part's TAG; each bad step
# counts in failures, and demo_finish ends the part with 0 only when none failed.
failures=0
say() { echo "[$TAG] $*"; }
ok() { say "   ok: $*"; }
bad() { say "   FAILED: $*"; failures=$((failures + 1)); }
winpath() { local p="Z:$1"; echo "${p//\//\\}"; }
# Wine's tools answer with CR LF.
wine_quiet() { wine "$@" 2>/dev/null | tr -d '\r'; return "${PIPESTATUS[0]}"; }

# DIST_DIR, where the part's DravlinPlugin.dll is, unless the caller set it: the release the build
# installs (its x64/ for BITS 64), as the tree's dravlin-tree.cmake names it.
demo_dist_dir() {
    [ -n "${DIST_DIR:-}" ] && return 0
    local tree=X86
    [ "$BITS" = 64 ] && tree=X64
    DIST_DIR="$(dravlin_tree_value "$BUILD_DIR" "DRAVLIN_${tree}_DIST_DIR")"
    [ -n "$DIST_DIR" ] && return 0
    DIST_DIR="$ROOT_DIR/dist"
    [ "$BITS" = 64 ] && DIST_DIR="$DIST_DIR/x64"
    return 0
}

demo_finish() {
    echo
    if [ "$failures" -eq 0 ]; then
        say "all steps did what they should"
        exit 0
    fi
    say "$failures check(s) failed"
    exit 1
}
