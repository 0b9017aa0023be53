# Fails when a file includes from a folder other than its own and those below it, or when a
# file of the core (bs_core, which has no widgets) includes a widget header. The compiler
# already refuses a widget header in a core source file; this also covers headers,
# <QtWidgets/...> paths and includes of app/ that would compile but turn the layers round.
#
#   cmake -DROOT=<source dir> -DWIDGET_HEADERS=<Qt's QtWidgets include dir> -P CheckLayers.cmake

cmake_minimum_required(VERSION 3.25)

# Each folder and the project folders (or single files) it may include from; "widgets" allows
# widget headers.
set(layers
    "res|res"
    "platform|platform res"
    "data|data platform res"
    "comm|comm data platform res"
    "tools|tools data platform res"
    "platform/widgets|platform/widgets platform res|widgets"
    "app|app tools comm data platform/widgets platform res|widgets"
    "sim|sim comm data platform res|widgets"
    "fleet|fleet tools comm data platform res"
    "agent|agent fleet tools comm data platform res"
    "cli|cli app/RegSettings.h fleet tools comm data sim platform res"
    "web|web fleet tools comm data sim platform res"
)
set(project_folders agent app bench cli comm data fleet platform res sim tests tools web)

set(failures "")
foreach(layer IN LISTS layers)
    string(REPLACE "|" ";" parts "${layer}")
    list(GET parts 0 folder)
    list(GET parts 1 allowed)
    string(REPLACE " " ";" allowed "${allowed}")
    list(LENGTH parts count)
    set(widgets_allowed OFF)
    if(count GREATER 2)
        set(widgets_allowed ON)
    endif()

    file(GLOB_RECURSE sources RELATIVE "${ROOT}" "${ROOT}/${folder}/*.h" "${ROOT}/${folder}/*.cpp")
    foreach(source IN LISTS sources)
        # platform/widgets is a layer of its own above the rest of platform.
        if(folder STREQUAL "platform" AND source MATCHES "^platform/widgets/")
            continue()
        endif()
        file(STRINGS "${ROOT}/${source}" lines REGEX "^[ \t]*#[ \t]*include")
        foreach(line IN LISTS lines)
            if(line MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
                set(path "${CMAKE_MATCH_1}")
                string(REGEX MATCH "^[^/]+" top "${path}")
                if(NOT top IN_LIST project_folders)
                    continue() # a file beside the including one
                endif()
                set(ok OFF)
                foreach(prefix IN LISTS allowed)
                    if(path STREQUAL prefix OR path MATCHES "^${prefix}/")
                        # platform/ alone does not open platform/widgets/.
                        if(prefix STREQUAL "platform" AND path MATCHES "^platform/widgets/")
                            continue()
                        endif()
                        set(ok ON)
                    endif()
                endforeach()
                if(NOT ok)
                    list(APPEND failures "${source} may not include ${path}")
                endif()
            elseif(NOT widgets_allowed AND line MATCHES "#[ \t]*include[ \t]*<([^>]+)>")
                set(header "${CMAKE_MATCH_1}")
                string(REGEX REPLACE "^QtWidgets/" "" name "${header}")
                if(header MATCHES "^QtWidgets" OR EXISTS "${WIDGET_HEADERS}/${name}")
                    list(APPEND failures "${source} includes the widget header <${header}>")
                endif()
            endif()
        endforeach()
    endforeach()
endforeach()

if(failures)
    list(JOIN failures "\n  " text)
    message(FATAL_ERROR "The layers app, cli -> tools, comm, data -> platform, res are broken:\n  ${text}")
endif()
