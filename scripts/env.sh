# Sourced by test.sh and demo.sh: installs what is missing and sets up the build and the Wine prefix.
# BUILD_DIR may be set by the caller (helpers use their own); default: build/.

ROOT_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${BUILD_DIR:-$ROOT_DIR/build}"

dravlin_sudo() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

dravlin_install() {
    local need=0
    for tool in i686-w64-mingw32-g++-posix i686-w64-mingw32-windres wine xvfb-run xauth cmake makensis xwd convert python3; do
        command -v "$tool" >/dev/null 2>&1 || need=1
    done
    [ -d /usr/src/googletest ] || need=1
    dpkg -s wine32:i386 >/dev/null 2>&1 || need=1
    [ "$need" -eq 0 ] && return 0
    echo "== installing the toolchain, Wine and Xvfb"
    dravlin_sudo dpkg --add-architecture i386
    dravlin_sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive dravlin_sudo apt-get install -y -qq --no-install-recommends \
        g++-mingw-w64-i686-posix binutils-mingw-w64-i686 wine wine32:i386 xvfb xauth \
        googletest cmake make x11-apps imagemagick nsis python3 >/dev/null
}

dravlin_wine_env() {
    export WINEPREFIX="${WINEPREFIX:-$BUILD_DIR/wineprefix}"
    export WINEARCH=win32
    export WINEDEBUG=-all
    export WINEDLLOVERRIDES="mscoree=;mshtml=;winegstreamer=d"
}

dravlin_build() {
    cmake -S "$ROOT_DIR" -B "$BUILD_DIR" \
        -DCMAKE_TOOLCHAIN_FILE="$ROOT_DIR/cmake/toolchain-mingw32.cmake" \
        -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
    cmake --build "$BUILD_DIR" -j"$(nproc)"
}

# Runs a command under a virtual X server with a 24-bit screen, the Wine prefix made first.
dravlin_xrun() {
    xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" bash -c '
        wineboot -i >/dev/null 2>&1
        wineserver -p
        "$@"; rc=$?
        wineserver -k >/dev/null 2>&1
        exit $rc' bash "$@"
}
