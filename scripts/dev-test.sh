#!/usr/bin/env bash
# For development: builds only the named targets in BUILD_DIR and runs ctest with the given arguments.
#   BUILD_DIR=$PWD/build-mine scripts/dev-test.sh "TargetA TargetB" -R 'Pattern' [more ctest args]
set -euo pipefail
source "$(dirname "$0")/env.sh"
dravlin_wine_env
targets="$1"; shift
cmake -S "$ROOT_DIR" -B "$BUILD_DIR" -DCMAKE_TOOLCHAIN_FILE="$ROOT_DIR/cmake/toolchain-mingw32.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DDIST_DIR="$BUILD_DIR/dist" >/dev/null
for t in $targets; do cmake --build "$BUILD_DIR" -j"$(nproc)" --target "$t"; done
cd "$BUILD_DIR"
dravlin_xrun ctest --output-on-failure -j"$(nproc)" "$@"
