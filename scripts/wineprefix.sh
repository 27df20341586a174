# Sourced by env.sh and wine-run.sh: Wine prefixes as copies of one clean prefix per
# bitness. A prefix holds over half a gigabyte of program images (a 64-bit one well over a gigabyte)
# that Wine only reads; the copies share them as hard links, so that the prefixes, the slots and the
# demo's prefixes of both trees keep them on disk once, not a dozen times.

# What Wine only reads: program images, code-page tables, type libraries and the theme.
DRAVLIN_IMAGE_TYPES=(dll exe drv sys ocx cpl acm vxd nls tlb ax com ds msstyles)

# Wine's loader fails a start now and then, under load about once in a few thousand, with "failed
# to map the shared user data" (c0000018): the kernel's address randomization has put a mapping
# where that page must go. The Wine processes of the tests and the demo run with the fixed layout;
# where the system refuses it, as they are.
dravlin_fixed_layout() {
    if setarch "$(uname -m)" -R true 2>/dev/null; then
        setarch "$(uname -m)" -R "$@"
    else
        "$@"
    fi
}

# This Wine and its setup file: a prefix made by another Wine is made again, as Wine itself would
# update it. The last word names the making (own user folders, below).
dravlin_wine_stamp() {
    printf '%s %s own-folders\n' "$(wine --version 2>/dev/null)" "$(stat -c %Y /usr/share/wine/wine.inf 2>/dev/null)"
}

# Wine links the user's Desktop, Documents, Music and the like to the caller's home folder; in the
# build's prefixes they are folders of the prefix's own, so that nothing run there writes into it.
dravlin_own_user_folders() {
    local link
    for link in "$1"/drive_c/users/*/*; do
        [ -L "$link" ] || continue
        rm -f "$link" && mkdir "$link"
    done
    return 0
}

# dravlin_clean_prefix PREFIX: makes PREFIX, for the current WINEARCH, unless this Wine made it.
# It is made without a display and its server is waited out: a server started without a display
# and left running leaves global hooks silent for the next one. PREFIX/.dravlin-clean names this
# making, so that copies of an earlier one are told apart.
dravlin_clean_prefix() {
    local prefix=$1 stamp
    stamp=$(dravlin_wine_stamp)
    [ "$(head -n1 "$prefix/.dravlin-clean" 2>/dev/null)" = "$stamp" ] && return 0
    mkdir -p "$(dirname "$prefix")"
    (
        exec 7>"$prefix.lock"
        flock 7
        [ "$(head -n1 "$prefix/.dravlin-clean" 2>/dev/null)" = "$stamp" ] && exit 0
        rm -rf "$prefix"
        (
            unset DISPLAY
            export WINEPREFIX="$prefix"
            dravlin_fixed_layout wineboot -i >/dev/null 2>&1
            wineserver -w >/dev/null 2>&1
        ) </dev/null 7>&- 8>&- 9>&-
        [ -f "$prefix/system.reg" ] || { echo "no Wine prefix made in $prefix" >&2; exit 1; }
        dravlin_own_user_folders "$prefix"
        printf '%s\n%s\n' "$stamp" "$(date +%s.%N)" >"$prefix/.dravlin-clean"
    )
}

# dravlin_share_wow64_images PREFIX32 PREFIX64: the 32-bit images of the 64-bit prefix become hard
# links to the same files of the 32-bit prefix.
dravlin_share_wow64_images() {
    local system32="$1/drive_c/windows/system32" wow64="$2/drive_c/windows/syswow64" file twin type
    for type in "${DRAVLIN_IMAGE_TYPES[@]}"; do
        for file in "$wow64"/*."$type"; do
            twin="$system32/${file##*/}"
            [ -f "$file" ] && [ -f "$twin" ] || continue
            [ "$file" -ef "$twin" ] && continue
            cmp -s "$file" "$twin" && ln -f "$twin" "$file"
        done
    done
    return 0
}

# dravlin_link_prefix SOURCE COPY: COPY becomes a copy of the prefix SOURCE whose read-only files
# are hard links to SOURCE's and whose other files (the registry among them) are its own. On
# another file system it is a plain copy.
dravlin_link_prefix() {
    local source=$1 copy=$2 names=() type
    rm -rf "$copy"
    mkdir -p "$(dirname "$copy")"
    if ! cp -al "$source" "$copy" 2>/dev/null; then
        rm -rf "$copy"
        cp -a "$source" "$copy"
        return
    fi
    for type in "${DRAVLIN_IMAGE_TYPES[@]}"; do names+=(-o -iname "*.$type"); done
    find "$copy" -type f ! \( "${names[@]:1}" \) \
        -exec sh -c 'for f; do cp -p "$f" "$f.own" && mv -f "$f.own" "$f"; done' sh {} +
}

# dravlin_prefix_from CLEAN PREFIX: PREFIX, kept from run to run, is made again as a copy of CLEAN
# when it was not copied from this making of CLEAN. Only for a PREFIX of the build's own making.
dravlin_prefix_from() {
    local clean=$1 prefix=$2
    cmp -s "$clean/.dravlin-clean" "$prefix/.dravlin-from" && return 0
    dravlin_link_prefix "$clean" "$prefix" || return 1
    rm -f "$prefix/.dravlin-clean"
    cp "$clean/.dravlin-clean" "$prefix/.dravlin-from"
}

# dravlin_start_services: in the current WINEPREFIX and DISPLAY, a wineserver that stays until it
# is told to end (wineserver -k), then Wine's services and desktop. The persistent server must
# start first: asked after wineboot, -p leaves wineboot's server as it is, which ends a few seconds
# after the last program, and the next program after such a pause starts the server and the
# services again; they inherit its output and hold it open after it ends (a test's output, which
# ctest waits for up to its timeout).
dravlin_start_services() {
    # A server left by a listing without a display would leave global hooks silent.
    wineserver -w >/dev/null 2>&1
    wineserver -p >/dev/null 2>&1
    dravlin_fixed_layout wineboot -i >/dev/null 2>&1
}
