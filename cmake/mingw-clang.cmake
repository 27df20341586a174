# The compilers of this project's own trees, after mingw-common.cmake (which the Sentrik SDK ships to
# hosts, who build with mingw-w64's gcc): clang and lld of one pinned LLVM (scripts/env.sh installs
# it) for the mingw target, against mingw-w64's headers and libraries and gcc's posix runtime
# (libstdc++, libgcc, winpthread). clang writes CodeView and lld the PDB that the platform's debuggers
# read; the whole tree is built this way, so the tests run the binaries that ship. Resources stay
# with mingw-w64's windres.
set(DRAVLIN_LLVM_VERSION 19)
set(DRAVLIN_LLVM_BIN /usr/lib/llvm-${DRAVLIN_LLVM_VERSION}/bin)
set(DRAVLIN_GCC_RUNTIME /usr/lib/gcc/${DRAVLIN_MINGW_TRIPLET}/12-posix)

set(CMAKE_C_COMPILER ${DRAVLIN_LLVM_BIN}/clang)
set(CMAKE_CXX_COMPILER ${DRAVLIN_LLVM_BIN}/clang++)
set(CMAKE_C_COMPILER_TARGET ${DRAVLIN_MINGW_TRIPLET})
set(CMAKE_CXX_COMPILER_TARGET ${DRAVLIN_MINGW_TRIPLET})
set(CMAKE_AR ${DRAVLIN_LLVM_BIN}/llvm-ar)
set(CMAKE_RANLIB ${DRAVLIN_LLVM_BIN}/llvm-ranlib)
# The checks of imports, exports and sections read binutils' objdump of the target.
set(CMAKE_OBJDUMP ${DRAVLIN_MINGW_TRIPLET}-objdump)

# gcc's libstdc++ headers of the posix thread model, and gcc's thread-local variables (emulated, as
# libstdc++'s std::call_once state is); -g writes CodeView only (no DWARF), without the compiler's
# command line, whose paths would differ from one checkout to the next.
set(stdlib "${DRAVLIN_GCC_RUNTIME}/include/c++")
set(CMAKE_C_FLAGS_INIT "-gcodeview -gno-codeview-command-line -femulated-tls")
set(CMAKE_CXX_FLAGS_INIT "-gcodeview -gno-codeview-command-line -femulated-tls -stdlib++-isystem ${stdlib} -stdlib++-isystem ${stdlib}/${DRAVLIN_MINGW_TRIPLET} -stdlib++-isystem ${stdlib}/backward")
# gcc's driver adds winpthread for the posix libstdc++ itself; clang's does not. A link sees the
# compile flags too, and a DLL linked without the runtime the runtime's options.
foreach(kind EXE SHARED MODULE)
    set(CMAKE_${kind}_LINKER_FLAGS_INIT "-fuse-ld=lld -L${DRAVLIN_GCC_RUNTIME} -lpthread -Wno-unused-command-line-argument")
endforeach()
