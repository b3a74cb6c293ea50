# A folder's place in the layers: a file of FOLDER that includes one of the folders above it would
# let the arrows point up. Run as:
#   cmake -DROOT=<source dir> -DFOLDER=screens "-DABOVE=lobby|economy|..." -P layer_check.cmake
file(GLOB sources ${ROOT}/${FOLDER}/*.h ${ROOT}/${FOLDER}/*.cpp)
set(bad "")
foreach(f ${sources})
  file(STRINGS ${f} lines REGEX "^#include \"(${ABOVE})/")
  foreach(l ${lines})
    file(RELATIVE_PATH rel ${ROOT} ${f})
    string(APPEND bad "\n  ${rel}: ${l}")
  endforeach()
endforeach()
if(NOT sources)
  message(FATAL_ERROR "no file found under ${ROOT}/${FOLDER}")
endif()
if(bad)
  message(FATAL_ERROR "${FOLDER}/ includes a folder above it:${bad}")
endif()
