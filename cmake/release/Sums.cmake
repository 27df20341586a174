# Run by the x64 tree's install, last: writes SHA256SUMS over every file of the release, sorted by
# path, once every file is in the prefix and each that a stage of this build holds (the shipped
# copies and the symbols of both trees) is the stage's own. Otherwise the prefix stays without
# SHA256SUMS, so it is clearly not a release, and the install fails saying why.
#   DRAVLIN_RELEASE_FILES   every path of the manifest
#   DRAVLIN_RELEASE_STAGES  the x86 and the x64 tree's stage folders
set(prefix "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(problems)
set(sums "")
list(SORT DRAVLIN_RELEASE_FILES)
foreach(path ${DRAVLIN_RELEASE_FILES})
    if(NOT EXISTS ${prefix}/${path})
        list(APPEND problems "missing: ${path}")
        continue()
    endif()
    foreach(stage ${DRAVLIN_RELEASE_STAGES})
        if(EXISTS ${stage}/${path})
            file(SHA256 ${stage}/${path} built)
            file(SHA256 ${prefix}/${path} installed)
            if(NOT built STREQUAL installed)
                list(APPEND problems "not this build's: ${path} (install ${stage}/.. again)")
            endif()
        endif()
    endforeach()
    file(SHA256 ${prefix}/${path} hash)
    string(APPEND sums "${hash}  ${path}\n")
endforeach()
if(problems)
    list(JOIN problems "\n  " text)
    message(FATAL_ERROR "${prefix} is not a release, so it has no SHA256SUMS:\n  ${text}")
endif()
file(WRITE ${prefix}/SHA256SUMS.part "${sums}")
file(RENAME ${prefix}/SHA256SUMS.part ${prefix}/SHA256SUMS)
message(STATUS "Written: ${prefix}/SHA256SUMS")
