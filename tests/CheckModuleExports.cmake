# Fails when MODULE exports any symbol but ENTRY: what else it shows could be bound by a
# program that loads it in place of the program's own code of the same name.
#
#   cmake -DNM=<nm> -DMODULE=<file> -DENTRY=<symbol> -P CheckModuleExports.cmake

cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${NM} -D --defined-only --format=posix ${MODULE}
                OUTPUT_VARIABLE listing RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "cannot read the symbols of ${MODULE}")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${listing}")
set(others "")
set(found OFF)
foreach(line IN LISTS lines)
    string(REGEX MATCH "^[^ ]+" symbol "${line}")
    if(symbol STREQUAL ENTRY)
        set(found ON)
    else()
        list(APPEND others "${symbol}")
    endif()
endforeach()
if(NOT found)
    message(FATAL_ERROR "${MODULE} does not export its entry ${ENTRY}")
endif()
if(others)
    list(LENGTH others count)
    list(GET others 0 first)
    message(FATAL_ERROR "${MODULE} exports ${count} symbols besides ${ENTRY}, first ${first}")
endif()
