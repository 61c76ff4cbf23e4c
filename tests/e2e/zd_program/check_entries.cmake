# Fails unless PROGRAM's dynamic symbol table defines every entry through which another module
# of the process that carries the library reaches the program's.
execute_process(COMMAND nm -D --defined-only ${PROGRAM} OUTPUT_VARIABLE symbols
                RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "nm failed on ${PROGRAM}")
endif()
foreach(entry ExceptionManager
              ZivovaDuv_CallCreateThread ZivovaDuv_CallResumeThread ZivovaDuv_CallExitThread
              ZivovaDuv_CallExceptObject ZivovaDuv_CallGeneralRaise
              ZivovaDuv_ExceptionNotifyEvent ZivovaDuv_HandledExceptionNotifyEvent
              ZivovaDuv_ExceptionActionNotifyEvent ZivovaDuv_ExceptionErrorNotifyEvent
              ZivovaDuv_PasswordRequestEvent ZivovaDuv_PasswordRequestEventEx
              ZivovaDuv_CustomDataRequestEventEx ZivovaDuv_AttachedFilesRequestEvent
              ZivovaDuv_CustomWebFieldsRequestEvent ZivovaDuv_CustomButtonClickEvent)
    if(NOT symbols MATCHES "[0-9a-f]+ T ${entry}\n")
        message(FATAL_ERROR "${PROGRAM} does not export ${entry}")
    endif()
endforeach()
