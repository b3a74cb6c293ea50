# A folder's place in the layers: a file under FOLDER may include its own folder and the folders
# in USES; a quoted include of any other top-level folder of the source tree points up, or sideways
# to a folder of the same level, where a circle would soon form. Angle-bracket includes are the
# system's (<net/if.h> is not our net/). Run as:
#   cmake -DROOT=<source dir> -DFOLDER=state "-DUSES=cards|engine|..." -P layer_check.cmake
cmake_minimum_required(VERSION 3.25)
get_filename_component(ROOT "${ROOT}" ABSOLUTE)
file(GLOB_RECURSE sources ${ROOT}/${FOLDER}/*.h ${ROOT}/${FOLDER}/*.hpp ${ROOT}/${FOLDER}/*.cpp
     ${ROOT}/${FOLDER}/*.cc)
if(NOT sources)
  message(FATAL_ERROR "no file found under ${ROOT}/${FOLDER}")
endif()
list(SORT sources)
string(REPLACE "|" ";" allowed "${USES}")
list(APPEND allowed ${FOLDER})

file(GLOB entries LIST_DIRECTORIES true RELATIVE ${ROOT} ${ROOT}/*)
set(folders "")
foreach(e ${entries})
  if(IS_DIRECTORY ${ROOT}/${e})
    list(APPEND folders ${e})
  endif()
endforeach()

set(bad "")
foreach(f ${sources})
  file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"/]+/")
  foreach(l ${lines})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"/]+)/.*" "\\1" target "${l}")
    # A relative include climbs out of the folder where the check cannot follow it.
    if(target STREQUAL ".." OR (target IN_LIST folders AND NOT target IN_LIST allowed))
      file(RELATIVE_PATH rel ${ROOT} ${f})
      string(APPEND bad "\n  ${rel}: ${l}")
    endif()
  endforeach()
endforeach()
if(bad)
  string(REPLACE "|" ", " uses "${USES}")
  message(FATAL_ERROR "${FOLDER}/ includes a folder it may not use (it may use: ${uses}):${bad}")
endif()
