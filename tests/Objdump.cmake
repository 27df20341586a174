# For the scripts run with cmake -P that read a built file through objdump (OBJDUMP, DLL).

# What objdump says about ${DLL} with the given option, in the variable named by out; the script
# stops when objdump fails.
function(objdump_of option out)
    execute_process(COMMAND ${OBJDUMP} ${option} ${DLL} OUTPUT_VARIABLE text RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "objdump ${option} failed on ${DLL}")
    endif()
    set(${out} "${text}" PARENT_SCOPE)
endfunction()
