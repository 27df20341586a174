#!/usr/bin/env bash
# Installs what is missing, builds both DLLs (and the installer) into dist/, then shows the system working:
# the plug-in loaded by a player stand-in, and the hook library followed by its monitor.
#   ./demo.sh               the whole demo
#   ./demo.sh --build-only  stop once dist/ is built
set -euo pipefail
source "$(dirname "$0")/scripts/env.sh"
dravlin_install
export WINEPREFIX="${WINEPREFIX:-$BUILD_DIR/demo-prefix}"
dravlin_wine_env
dravlin_build -DDIST_DIR="$ROOT_DIR/dist"
echo "== dist/"
ls -l "$ROOT_DIR/dist"
[ "${1:-}" = "--build-only" ] && exit 0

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
