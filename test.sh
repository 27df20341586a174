#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test under Wine and Xvfb.
set -euo pipefail
source "$(dirname "$0")/scripts/env.sh"
dravlin_install
dravlin_wine_env
dravlin_build -DDIST_DIR="$ROOT_DIR/dist"
cd "$BUILD_DIR"
dravlin_xrun ctest --output-on-failure -j"$(nproc)" "$@"
