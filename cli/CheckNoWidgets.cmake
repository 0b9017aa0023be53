# Fails when PROGRAM needs the shared library FORBIDDEN (by its name), directly or through the
# libraries it needs: the sender must run where no widget library, and no display, is.
#
#   cmake -DPROGRAM=<file> -DFORBIDDEN=Qt6Widgets -P CheckNoWidgets.cmake

cmake_minimum_required(VERSION 3.25)
file(GET_RUNTIME_DEPENDENCIES EXECUTABLES "${PROGRAM}"
     RESOLVED_DEPENDENCIES_VAR found UNRESOLVED_DEPENDENCIES_VAR missing)
foreach(library IN LISTS found missing)
    get_filename_component(name "${library}" NAME)
    if(name MATCHES "^lib${FORBIDDEN}[.]so")
        message(FATAL_ERROR "${PROGRAM} needs ${name}: it may link the core and its pictures only")
    endif()
endforeach()
