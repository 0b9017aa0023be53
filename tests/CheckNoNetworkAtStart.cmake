# Fails when one of the PROGRAMS (a list) loads Qt Network at its start: the network lines are
# in their own module so that it does not (a widget or core file that uses Qt Network brings it
# back).
#
#   cmake -DREADELF=<readelf> -DPROGRAMS=<a;b> -P CheckNoNetworkAtStart.cmake

cmake_minimum_required(VERSION 3.25)
foreach(program IN LISTS PROGRAMS)
    execute_process(COMMAND ${READELF} -d ${program} OUTPUT_VARIABLE dynamic
                    RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "cannot read ${program}")
    endif()
    if(dynamic MATCHES "NEEDED[^\n]*libQt6Network")
        message(FATAL_ERROR "${program} loads Qt Network at its start")
    endif()
endforeach()
