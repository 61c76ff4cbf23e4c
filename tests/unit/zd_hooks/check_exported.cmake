# Fails unless PROGRAM's dynamic symbol table defines every routine the hooks interpose.
execute_process(COMMAND nm -D --defined-only ${PROGRAM} OUTPUT_VARIABLE symbols
                RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "nm failed on ${PROGRAM}")
endif()
foreach(routine _Unwind_RaiseException _Unwind_Resume_or_Rethrow __cxa_end_catch pthread_create)
    if(NOT symbols MATCHES "[0-9a-f]+ T ${routine}\n")
        message(FATAL_ERROR "${PROGRAM} does not define ${routine}")
    endif()
endforeach()
# dlopen is left to the loader: a library loaded by another finds its dependencies by that
# caller's own search path only when the loader sees the caller.
if(symbols MATCHES "[0-9a-f]+ T dlopen\n")
    message(FATAL_ERROR "${PROGRAM} defines dlopen")
endif()
