#!/usr/bin/env bash
# Installs what is missing, builds both DLLs (and the installer) into dist/ and their x64 builds into
# dist/x64/, then shows the system working: the plug-in loaded by a player stand-in, and the hook
# library followed by its monitor.
#   ./demo.sh               the whole demo
#   ./demo.sh --build-only  stop once dist/ is built: the release (see the README's "Releases"), signed
#                           when SIGN_CERT and SIGN_KEY name a certificate and its key
set -euo pipefail
source "$(dirname "$0")/scripts/env.sh"
dravlin_install
dravlin_build
echo "== dist/"
ls -l "$ROOT_DIR/dist" "$ROOT_DIR/dist/x64"
cat "$ROOT_DIR/dist/SHA256SUMS"
[ "${1:-}" = "--build-only" ] && exit 0
dravlin_demo_prefixes

# A part: its script, the bitness of the programs it runs and the demo prefix they run in.
rc=0
part() {
    local script="$ROOT_DIR/scripts/$1.sh"
    [ -x "$script" ] || return 0
    echo
    if ! ( export BUILD_DIR DRAVLIN_CLEAN_DIR; dravlin_wine_env "$2" "$3"; dravlin_xrun "$script" "$2" ); then
        echo "!! $1 ($2-bit) failed"
        rc=1
    fi
}
part demo-plugin 32 "$DEMO_PREFIX"
part demo-plugin 64 "$DEMO_PREFIX64"
part demo-dpi 32 "$X86_BUILD_DIR/demo-prefix-dpi"
part demo-sentrik 32 "$DEMO_PREFIX"
exit $rc
