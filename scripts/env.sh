# Sourced by test.sh and demo.sh: installs what is missing, builds through the presets
# (CMakePresets.json), and makes the clean Wine prefixes. The trees are siblings below build/:
#   build/x86       the x86 tree (deliverables in dist/)
#   build/x64       the x64 tree (dist/x64/), which reads build/x86/dravlin-tree.cmake
#   build/x86on64   the x86-on-64 suite, which reads both trees' dravlin-tree.cmake
# BUILD_DIR (default build/) may name another root for the prefixes alone (the environment test
# does); the presets always build below build/ of the checkout.

ROOT_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${BUILD_DIR:-$ROOT_DIR/build}"
X86_BUILD_DIR="$BUILD_DIR/x86"
X64_BUILD_DIR="$BUILD_DIR/x64"
X86_ON_64_DIR="$BUILD_DIR/x86on64"
# How many jobs a build and a ctest run take, once for every build and test here.
export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
export CTEST_PARALLEL_LEVEL="${CTEST_PARALLEL_LEVEL:-$(nproc)}"
# The clean prefixes that every prefix of both trees is copied from (see wineprefix.sh).
DRAVLIN_CLEAN_DIR="${DRAVLIN_CLEAN_DIR:-$BUILD_DIR/wine-clean}"
source "$ROOT_DIR/scripts/wineprefix.sh"
source "$ROOT_DIR/scripts/xvfb.sh"

dravlin_sudo() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

dravlin_install() {
    local need=0
    for tool in i686-w64-mingw32-g++-posix i686-w64-mingw32-windres x86_64-w64-mingw32-g++-posix \
        x86_64-w64-mingw32-windres wine xvfb-run Xvfb xauth cmake makensis xwd convert python3 \
        clang lld-link llvm-dlltool osslsigncode openssl clang-tidy cppcheck; do
        command -v "$tool" >/dev/null 2>&1 || need=1
    done
    dpkg -s googletest >/dev/null 2>&1 || need=1
    # The cross compiler: clang and lld of this LLVM (cmake/mingw-clang.cmake names the same), with
    # mingw-w64's headers and gcc's runtime from the packages above.
    for tool in clang clang++ ld.lld llvm-pdbutil llvm-symbolizer llvm-ar; do
        [ -x "/usr/lib/llvm-19/bin/$tool" ] || need=1
    done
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
        clang lld llvm libclang-rt-14-dev clang-tidy cppcheck osslsigncode openssl \
        clang-19 lld-19 llvm-19 >/dev/null
    # The downloaded packages are not needed once installed; the prefixes and builds need the room.
    dravlin_sudo apt-get clean
}

# dravlin_wine_env BITS PREFIX: Wine settings for the demo's programs in PREFIX, a prefix of the
# build's own (32: 32-bit only; 64: 64-bit, running 32-bit programs beside 64-bit ones). Whatever
# WINEPREFIX or WINEARCH the caller's shell exports is replaced, never used; the display is the
# one dravlin_xrun starts. The tests' programs get the same settings from their tree's wine-run
# (cmake/wine-run.in).
dravlin_wine_env() {
    export WINEPREFIX="$2"
    if [ "$1" = 64 ]; then export WINEARCH=win64; else export WINEARCH=win32; fi
    export DRAVLIN_CLEAN_PREFIX="$DRAVLIN_CLEAN_DIR/$WINEARCH"
    export WINEDEBUG=-all
    export WINEDLLOVERRIDES="mscoree=;mshtml=;winegstreamer=d"
}

# The demo's prefixes, one per tree.
DEMO_PREFIX="$X86_BUILD_DIR/demo-prefix"
DEMO_PREFIX64="$X64_BUILD_DIR/demo-prefix"

# Makes the clean 32- and 64-bit prefix (in parallel, once for this Wine) that every prefix of
# the build is copied from; each tree's wine-run makes its prefix and slots from them.
dravlin_prefixes() {
    local pids=() pid rc=0
    ( dravlin_wine_env 32 "$DRAVLIN_CLEAN_DIR/win32"; dravlin_clean_prefix "$DRAVLIN_CLEAN_PREFIX" ) &
    pids+=($!)
    ( dravlin_wine_env 64 "$DRAVLIN_CLEAN_DIR/win64"; dravlin_clean_prefix "$DRAVLIN_CLEAN_PREFIX" ) &
    pids+=($!)
    for pid in "${pids[@]}"; do wait "$pid" || rc=1; done
    [ $rc -eq 0 ] || return 1
    dravlin_share_wow64_images "$DRAVLIN_CLEAN_DIR/win32" "$DRAVLIN_CLEAN_DIR/win64"
}

# The clean prefixes, then the demo's prefixes as copies of them.
dravlin_demo_prefixes() {
    dravlin_prefixes || return 1
    dravlin_prefix_from "$DRAVLIN_CLEAN_DIR/win32" "$DEMO_PREFIX" &&
        dravlin_prefix_from "$DRAVLIN_CLEAN_DIR/win64" "$DEMO_PREFIX64"
}

# Configures and builds the x86 tree, then the x64 tree, each through its preset; installs both
# into DIST_DIR (the x64 files into its x64/) only once both are built, so a failed build leaves the
# release before it; then configures the x86-on-64 suite. The trees go below BUILD_DIR and the
# release into dist/ for the default build dir, into $BUILD_DIR/dist for any other, so builds side by
# side in one checkout keep their files apart. Extra arguments go to each configure step.
dravlin_build() {
    local dist="$BUILD_DIR/dist" preset
    # -ef compares existing files only: in a fresh checkout build/ is not there yet.
    mkdir -p "$BUILD_DIR"
    [ "$BUILD_DIR" -ef "$ROOT_DIR/build" ] && dist="$ROOT_DIR/dist"
    local trees=(-DDRAVLIN_X86_TREE="$X86_BUILD_DIR/dravlin-tree.cmake" -DDRAVLIN_X64_TREE="$X64_BUILD_DIR/dravlin-tree.cmake")
    (
        cd "$ROOT_DIR" || exit 1
        for preset in x86 x64; do
            cmake --preset "$preset" -B "$BUILD_DIR/$preset" -DDIST_DIR="$dist" -DCMAKE_INSTALL_PREFIX="$dist" \
                -DDRAVLIN_WINE_CLEAN_DIR="$DRAVLIN_CLEAN_DIR" "${trees[@]:0:1}" "$@" >/dev/null || exit 1
            cmake --build "$BUILD_DIR/$preset" || exit 1
        done
        cmake --install "$X86_BUILD_DIR" --prefix "$dist" >/dev/null &&
            cmake --install "$X64_BUILD_DIR" --prefix "$dist" >/dev/null || exit 1
        cmake --preset x86on64 -B "$X86_ON_64_DIR" -DDRAVLIN_WINE_CLEAN_DIR="$DRAVLIN_CLEAN_DIR" "${trees[@]}" \
            "$@" >/dev/null
    )
}

# dravlin_tree_value TREE NAME: the value of NAME in the dravlin-tree.cmake of the tree dir TREE.
dravlin_tree_value() {
    sed -n "s/^set($2 \"\(.*\)\")\$/\1/p" "$1/dravlin-tree.cmake" 2>/dev/null
}

# Runs a command under a virtual X server of its own in the current WINEPREFIX (set by
# dravlin_wine_env), with the fixed address layout (see dravlin_fixed_layout).
dravlin_xrun() {
    local rc=0 log
    log="$(mktemp)"
    dravlin_start_xvfb "$log" || { cat "$log" >&2; rm -f "$log"; return 1; }
    rm -f "$log"
    # The persistent server first (see dravlin_start_services).
    DISPLAY="$XVFB_DISPLAY" dravlin_fixed_layout bash -c '
        wineserver -p >/dev/null 2>&1
        wineboot -i >/dev/null 2>&1
        "$@"; rc=$?
        wineserver -k >/dev/null 2>&1
        exit $rc' bash "$@" || rc=$?
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
    return $rc
}
