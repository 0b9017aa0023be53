# Fails when a file includes from a folder other than its own and those below it, when a file
# lies in no layer's folder, when a file includes by a path with ../, when a file of a layer
# without widgets includes a widget header, or when a target links the library of a folder
# it may not include from (or an umbrella, bs_core or bs_gui, which are for tests and
# benchmarks). The compiler already refuses a widget header in a source file of a library
# that does not link Qt Widgets; this also covers headers, <QtWidgets/...> paths and includes
# of app/ that would compile but turn the layers round.
#
#   cmake -DROOT=<source dir> -DWIDGET_HEADERS=<Qt's QtWidgets include dir>
#         -DTARGETS=<file: a line a target, "name|folder|link,link,..."> -P CheckLayers.cmake

cmake_minimum_required(VERSION 3.25)

# Each folder and the folders it may include from and link; "widgets" allows widget headers.
# A header belongs to the deepest folder of this list that holds it, so a folder named here
# does not open the folders below it that are layers of their own.
set(comm_all "comm/sending comm/protocol comm/lines comm/control")
set(layers
    "engine|engine"
    "firmware|firmware engine"
    "firmware/host|firmware/host sim/screen comm/protocol comm/control engine data platform res"
    "res|res"
    "platform|platform res"
    "data|data engine platform res"
    "comm/control|comm/control engine data platform res"
    "comm/lines|comm/lines platform res"
    "comm/protocol|comm/protocol comm/control comm/lines engine data platform res"
    "comm/sending|comm/sending comm/control data platform res"
    "tools|tools data platform res"
    "sim/screen|sim/screen comm/protocol comm/control engine data platform res"
    "sim/picture|sim/picture sim/screen comm/protocol comm/control data platform res"
    "platform/widgets|platform/widgets platform res|widgets"
    "app|app tools ${comm_all} data platform/widgets platform res|widgets"
    "sim|sim sim/picture sim/screen ${comm_all} data platform res|widgets"
    "fleet|fleet tools ${comm_all} data platform res"
    "agent|agent fleet tools ${comm_all} data platform res"
    "cli|cli fleet tools ${comm_all} data sim/picture sim/screen platform res"
    "web|web fleet tools ${comm_all} data sim/picture sim/screen platform res"
)
set(project_folders agent app bench cli comm data engine firmware fleet platform res sim tests tools web)
# Beside the layers: they may include from any of them.
set(outside_layers bench tests)

set(layer_folders "")
foreach(layer IN LISTS layers)
    string(REGEX MATCH "^[^|]+" folder "${layer}")
    list(APPEND layer_folders "${folder}")
endforeach()

# The deepest folder of the layers that holds `path` (a file's path from the top), or "".
function(owner_of path out)
    set(best "")
    foreach(folder IN LISTS layer_folders)
        string(LENGTH "${folder}" length)
        string(LENGTH "${best}" best_length)
        string(FIND "${path}" "${folder}/" at)
        if(at EQUAL 0 AND length GREATER best_length)
            set(best "${folder}")
        endif()
    endforeach()
    set(${out} "${best}" PARENT_SCOPE)
endfunction()

set(failures "")
foreach(top IN LISTS project_folders)
    file(GLOB_RECURSE sources RELATIVE "${ROOT}" "${ROOT}/${top}/*.h" "${ROOT}/${top}/*.cpp")
    foreach(source IN LISTS sources)
        owner_of("${source}" folder)
        if(folder STREQUAL "" AND NOT top IN_LIST outside_layers)
            list(APPEND failures "${source} is in no layer's folder")
        endif()
        # A path that climbs out of the including file's folder hides which layer it reaches.
        file(STRINGS "${ROOT}/${source}" climbing REGEX "^[ \t]*#[ \t]*include[ \t]*\"(.*/)?[.][.]/")
        foreach(line IN LISTS climbing)
            string(STRIP "${line}" line)
            list(APPEND failures "${source} includes by a path with ../: ${line}")
        endforeach()
    endforeach()
endforeach()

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
        owner_of("${source}" source_folder)
        if(NOT source_folder STREQUAL folder)
            continue() # a file of a deeper layer, checked with it
        endif()
        file(STRINGS "${ROOT}/${source}" lines REGEX "^[ \t]*#[ \t]*include")
        foreach(line IN LISTS lines)
            if(line MATCHES "#[ \t]*include[ \t]*\"([^\"]+)\"")
                set(path "${CMAKE_MATCH_1}")
                string(REGEX MATCH "^[^/]+" top "${path}")
                if(NOT top IN_LIST project_folders)
                    continue() # a file beside the including one
                endif()
                owner_of("${path}" path_folder)
                if(NOT path_folder IN_LIST allowed)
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

# The targets: a folder's target links only libraries of the folders it may include from.
file(STRINGS "${TARGETS}" targets)
foreach(entry IN LISTS targets)
    string(REGEX MATCH "^[^|]+[|][^|]+" named "${entry}")
    string(REPLACE "|" ";" named "${named}")
    list(GET named 0 name)
    list(GET named 1 folder)
    set(folder_of_${name} "${folder}")
endforeach()
foreach(layer IN LISTS layers)
    string(REPLACE "|" ";" parts "${layer}")
    list(GET parts 0 folder)
    list(GET parts 1 allowed)
    string(REPLACE " " ";" allowed_of_${folder} "${allowed}")
endforeach()
foreach(entry IN LISTS targets)
    string(REGEX MATCH "^([^|]+)[|]([^|]+)[|](.*)$" matched "${entry}")
    set(name "${CMAKE_MATCH_1}")
    set(folder "${CMAKE_MATCH_2}")
    string(REPLACE "," ";" links "${CMAKE_MATCH_3}")
    owner_of("${folder}/-" layer)
    if(layer STREQUAL "")
        continue() # the tests, the benchmarks, the sample's tool, the umbrellas
    endif()
    foreach(link IN LISTS links)
        if(NOT DEFINED folder_of_${link})
            continue() # a library from outside the project
        endif()
        if(folder_of_${link} STREQUAL ".")
            list(APPEND failures
                 "${name} (${folder}) links the umbrella ${link}: link the folders' libraries")
            continue()
        endif()
        owner_of("${folder_of_${link}}/-" link_layer)
        if(NOT link_layer IN_LIST allowed_of_${layer})
            list(APPEND failures "${name} (${folder}) may not link ${link} (${folder_of_${link}})")
        endif()
    endforeach()
endforeach()

if(failures)
    list(JOIN failures "\n  " text)
    message(FATAL_ERROR "The layers are broken:\n  ${text}")
endif()
