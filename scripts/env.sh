# Sourced by test.sh and demo.sh: installs what is missing and sets up the build and the Wine prefix.
# BUILD_DIR may be set by the caller (helpers use their own); default: build/.

# The x64 tree is built from the same sources in $BUILD_DIR/x64; its tests run in a 64-bit prefix.

ROOT_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${BUILD_DIR:-$ROOT_DIR/build}"
X64_BUILD_DIR="$BUILD_DIR/x64"
# The clean prefixes that every prefix of both trees is copied from (see wineprefix.sh).
DRAVLIN_CLEAN_DIR="${DRAVLIN_CLEAN_DIR:-$BUILD_DIR/wine-clean}"
source "$ROOT_DIR/scripts/wineprefix.sh"

dravlin_sudo() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

dravlin_install() {
    local need=0
    for tool in i686-w64-mingw32-g++-posix i686-w64-mingw32-windres x86_64-w64-mingw32-g++-posix \
        x86_64-w64-mingw32-windres wine xvfb-run Xvfb xauth cmake makensis xwd convert python3 \
        clang lld-link llvm-dlltool clang-tidy cppcheck; do
        command -v "$tool" >/dev/null 2>&1 || need=1
    done
    [ -d /usr/src/googletest ] || need=1
    # The sanitizer and libFuzzer runtimes of the native fuzz build.
    dpkg -s libclang-rt-14-dev >/dev/null 2>&1 || need=1
    dpkg -s wine32:i386 >/dev/null 2>&1 || need=1
    dpkg -s wine64 >/dev/null 2>&1 || need=1
    [ "$need" -eq 0 ] && return 0
    echo "== installing the toolchains, Wine (32- and 64-bit) and Xvfb"
    dravlin_sudo dpkg --add-architecture i386
    dravlin_sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive dravlin_sudo apt-get install -y -qq --no-install-recommends \
        g++-mingw-w64-i686-posix binutils-mingw-w64-i686 \
        g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 \
        wine wine32:i386 wine64 xvfb xauth googletest cmake make x11-apps imagemagick nsis python3 \
        clang lld llvm libclang-rt-14-dev clang-tidy cppcheck >/dev/null
    # The downloaded packages are not needed once installed; the prefixes and builds need the room.
    dravlin_sudo apt-get clean
}

# The x86 tree's prefix (32-bit only). A caller's WINEPREFIX wins.
dravlin_wine_env() {
    export WINEPREFIX="${WINEPREFIX:-$BUILD_DIR/wineprefix}"
    export WINEARCH=win32
    export DRAVLIN_CLEAN_PREFIX="$DRAVLIN_CLEAN_DIR/win32"
    dravlin_wine_common
}

# The x64 tree's prefix: 64-bit, running 32-bit programs beside 64-bit ones. A caller's WINEPREFIX64 wins.
dravlin_wine_env64() {
    export WINEPREFIX="${WINEPREFIX64:-$X64_BUILD_DIR/wineprefix}"
    export WINEARCH=win64
    export DRAVLIN_CLEAN_PREFIX="$DRAVLIN_CLEAN_DIR/win64"
    dravlin_wine_common
}

dravlin_wine_common() {
    export WINEDEBUG=-all
    export WINEDLLOVERRIDES="mscoree=;mshtml=;winegstreamer=d"
}

# A second 64-bit prefix, where test.sh runs the x86 tree's programs that the x64 tree registers
# (label x86on64) beside the x64 tree's own tests.
X86_ON_64_PREFIX="$X64_BUILD_DIR/wineprefix-x86"

# Makes the clean 32- and 64-bit prefix (in parallel, once for this Wine), then the x86 and the x64
# prefix and each further 64-bit prefix named, as copies of them.
dravlin_prefixes() {
    local pids=() pid prefix rc=0
    ( dravlin_wine_env; dravlin_clean_prefix "$DRAVLIN_CLEAN_PREFIX" ) &
    pids+=($!)
    ( dravlin_wine_env64; dravlin_clean_prefix "$DRAVLIN_CLEAN_PREFIX" ) &
    pids+=($!)
    for pid in "${pids[@]}"; do wait "$pid" || rc=1; done
    [ $rc -eq 0 ] || return 1
    dravlin_share_wow64_images "$DRAVLIN_CLEAN_DIR/win32" "$DRAVLIN_CLEAN_DIR/win64"
    ( dravlin_wine_env; dravlin_prefix_from "$DRAVLIN_CLEAN_PREFIX" "$WINEPREFIX" ) || return 1
    for prefix in "${WINEPREFIX64:-$X64_BUILD_DIR/wineprefix}" "$@"; do
        ( WINEPREFIX64="$prefix"; dravlin_wine_env64; dravlin_prefix_from "$DRAVLIN_CLEAN_PREFIX" "$WINEPREFIX" ) || return 1
    done
}

# Builds the x86 tree in $BUILD_DIR, then the x64 tree in $BUILD_DIR/x64, which runs some of the
# x86 tree's programs. Deliverables go to DIST_DIR and DIST_DIR/x64; DIST_DIR defaults to dist/ for
# the default build dir and to $BUILD_DIR/dist for any other, so builds side by side in one
# checkout do not overwrite each other's deliverables. Extra arguments go to both configure steps.
dravlin_build() {
    local dist="${DIST_DIR:-}"
    if [ -z "$dist" ]; then
        if [ "$BUILD_DIR" -ef "$ROOT_DIR/build" ] || [ "$BUILD_DIR" = "$ROOT_DIR/build" ]; then
            dist="$ROOT_DIR/dist"
        else
            dist="$BUILD_DIR/dist"
        fi
    fi
    cmake -S "$ROOT_DIR" -B "$BUILD_DIR" \
        -DCMAKE_TOOLCHAIN_FILE="$ROOT_DIR/cmake/toolchain-mingw32.cmake" \
        -DCMAKE_BUILD_TYPE=Release -DDIST_DIR="$dist" "$@" >/dev/null
    cmake --build "$BUILD_DIR" -j"$(nproc)"
    cmake -S "$ROOT_DIR" -B "$X64_BUILD_DIR" \
        -DCMAKE_TOOLCHAIN_FILE="$ROOT_DIR/cmake/toolchain-mingw64.cmake" \
        -DCMAKE_BUILD_TYPE=Release -DDIST_DIR="$dist/x64" -DDRAVLIN_X86_BUILD_DIR="$BUILD_DIR" "$@" >/dev/null
    cmake --build "$X64_BUILD_DIR" -j"$(nproc)"
}

# Runs a command under a virtual X server of its own (24-bit screen) in the current WINEPREFIX,
# with the fixed address layout (see dravlin_fixed_layout).
# The server picks a free display itself, so runs started at the same moment do not collide.
dravlin_xrun() {
    local fdfile xpid display rc=0
    fdfile="$(mktemp)"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fdfile" >/dev/null 2>&1 &
    xpid=$!
    for _ in $(seq 100); do
        display="$(tr -d '\n' <"$fdfile")"
        [ -n "$display" ] && break
        sleep 0.1
    done
    rm -f "$fdfile"
    if [ -z "$display" ]; then
        echo "Xvfb did not start" >&2
        kill "$xpid" 2>/dev/null || true
        return 1
    fi
    # The persistent server first (see run-in-slot.sh): a -p after wineboot leaves wineboot's
    # server to end after a pause, and a program started then starts the services again, which
    # keep its output open.
    DISPLAY=":$display" dravlin_fixed_layout bash -c '
        wineserver -p >/dev/null 2>&1
        wineboot -i >/dev/null 2>&1
        "$@"; rc=$?
        wineserver -k >/dev/null 2>&1
        exit $rc' bash "$@" || rc=$?
    kill "$xpid" 2>/dev/null || true
    wait "$xpid" 2>/dev/null || true
    return $rc
}
