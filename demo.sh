#!/usr/bin/env bash
# Installs what is missing, builds both DLLs (and the installer) into dist/ and their x64 builds into
# dist/x64/, then shows the system working: the plug-in loaded by a player stand-in, and the hook
# library followed by its monitor.
#   ./demo.sh               the whole demo
#   ./demo.sh --build-only  stop once dist/ is built
set -euo pipefail
source "$(dirname "$0")/scripts/env.sh"
dravlin_install
export WINEPREFIX="${WINEPREFIX:-$BUILD_DIR/demo-prefix}"
export WINEPREFIX64="${WINEPREFIX64:-$X64_BUILD_DIR/demo-prefix}"
dravlin_wine_env
DIST_DIR="$ROOT_DIR/dist" dravlin_build
echo "== dist/"
ls -l "$ROOT_DIR/dist" "$ROOT_DIR/dist/x64"
[ "${1:-}" = "--build-only" ] && exit 0
dravlin_prefixes

rc=0
for part in demo-plugin demo-sentrik; do
    script="$ROOT_DIR/scripts/$part.sh"
    [ -x "$script" ] || continue
    echo
    if ! dravlin_xrun "$script"; then
        echo "!! $part failed"
        rc=1
    fi
done
exit $rc
