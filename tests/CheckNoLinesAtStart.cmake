# Fails when one of the PROGRAMS (a list) loads Qt SerialPort or Qt Network at its start: the
# lines are in their own module so that it does not (a core or widget file that uses either
# brings them back).
#
#   cmake -DREADELF=<readelf> -DPROGRAMS=<a;b> -P CheckNoLinesAtStart.cmake

cmake_minimum_required(VERSION 3.25)
foreach(program IN LISTS PROGRAMS)
    execute_process(COMMAND ${READELF} -d ${program} OUTPUT_VARIABLE dynamic
                    RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "cannot read ${program}")
    endif()
    if(dynamic MATCHES "NEEDED[^\n]*(libQt6Network|libQt6SerialPort)")
        message(FATAL_ERROR "${program} loads ${CMAKE_MATCH_1} at its start")
    endif()
endforeach()
