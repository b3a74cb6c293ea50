# The browser build's libraries come from build/web-deps's pkg-config files; the targets the
# folders link (PkgConfig::SDL2, OpenSSL::Crypto, nlohmann_json, Threads) are made from them under
# the desktop's names, so no folder's CMakeLists.txt needs a branch for the browser beyond its choice of files.
set(TONK_WEB_DEPS_DIR "${CMAKE_SOURCE_DIR}/build/web-deps" CACHE PATH "Prefix of scripts/web-deps.sh's libraries")
if(NOT EXISTS "${TONK_WEB_DEPS_DIR}/lib/libSDL2.a")
  message(FATAL_ERROR "No browser libraries in ${TONK_WEB_DEPS_DIR}: run `make web-deps` first")
endif()
set(ENV{PKG_CONFIG_LIBDIR} "${TONK_WEB_DEPS_DIR}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
# Static archives only, so the libraries' own dependencies come from `pkg-config --static`.
function(tonk_web_library target prefix)
  pkg_check_modules(${prefix} REQUIRED ${ARGN})
  add_library(${target} INTERFACE IMPORTED)
  target_compile_options(${target} INTERFACE ${${prefix}_STATIC_CFLAGS})
  # sdl2.pc names JavaScript helpers as $name, which no quoting carries through CMake, Ninja
  # and the shell alike: emcc reads the list from a file instead.
  set(flags ${${prefix}_STATIC_LDFLAGS})
  list(FILTER flags EXCLUDE REGEX "^-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=")
  foreach(flag ${${prefix}_STATIC_LDFLAGS})
    if(flag MATCHES "^-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=(.*)$")
      string(REPLACE "," "\",\"" names "${CMAKE_MATCH_1}")
      file(WRITE ${CMAKE_BINARY_DIR}/${prefix}_library_funcs.json "[\"${names}\"]\n")
      list(APPEND flags "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_BINARY_DIR}/${prefix}_library_funcs.json")
    endif()
  endforeach()
  target_link_libraries(${target} INTERFACE ${flags})
endfunction()
tonk_web_library(PkgConfig::SDL2 WEB_SDL2 sdl2 SDL2_ttf SDL2_image SDL2_mixer)
tonk_web_library(OpenSSL::Crypto WEB_CRYPTO libcrypto)
tonk_web_library(nlohmann_json::nlohmann_json WEB_JSON nlohmann_json)
# No worker threads in the page: everything runs on the browser's main thread.
add_library(Threads::Threads INTERFACE IMPORTED)

# The files the page finds at run time live in its packed file system, under these paths.
set(TONK_SOURCE_DIR /tonk)
set(TONK_BUILD_TESTS OFF CACHE BOOL "" FORCE)
set(TONK_BUILD_BENCH OFF CACHE BOOL "" FORCE)
# The game catches exceptions (a malformed document, a bad number); emcc leaves catching off unless asked.
add_compile_options(-fexceptions -Wno-deprecated-experimental-coroutine)
add_link_options(-fexceptions)
# The C++20 headers this emscripten lacks, made from what it has.
include_directories(BEFORE SYSTEM ${CMAKE_SOURCE_DIR}/web/include)
