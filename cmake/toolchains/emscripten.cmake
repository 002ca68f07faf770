# Build for the web page with Emscripten: the emcc found on the PATH (or
# HEXCHECK_EMCC) and the CMake platform file that comes with it.
#   cmake -S . -B build/web --toolchain cmake/toolchains/emscripten.cmake
find_program(HEXCHECK_EMCC emcc REQUIRED)
# Debian's emcc is a link to a wrapper in the Emscripten folder, as emsdk's is a script there.
get_filename_component(emcc_file "${HEXCHECK_EMCC}" REALPATH)
get_filename_component(EMSCRIPTEN_ROOT_PATH "${emcc_file}" DIRECTORY)
include("${EMSCRIPTEN_ROOT_PATH}/cmake/Modules/Platform/Emscripten.cmake")

# C++ exceptions are off by default, and a failure would then abort the module.
set(CMAKE_CXX_FLAGS_INIT "-fexceptions")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fexceptions")

# The native programs' hardening has nothing to do here: WebAssembly keeps return addresses
# out of the memory a program can write, Emscripten 3.1.6 has no stack guard to link with
# -fstack-protector, and its C library no fortified calls.
set(HEXCHECK_HARDENING OFF CACHE BOOL
  "Build with stack protector, fortified library calls, PIE and read-only relocations")

# Debian's emcc runs its tools with the node on the PATH, which may not search Debian's module
# folder ("Cannot find module 'acorn'"): every compile and link is told where it is, so that a
# build works without the preset's environment too.
if(EXISTS /usr/share/nodejs/acorn)
  set(node_path /usr/share/nodejs)
  if(DEFINED ENV{NODE_PATH} AND NOT "$ENV{NODE_PATH}" STREQUAL "")
    set(node_path "$ENV{NODE_PATH}:${node_path}")
  endif()
  set(launcher "${CMAKE_COMMAND};-E;env;NODE_PATH=${node_path}")
  set(CMAKE_CXX_COMPILER_LAUNCHER "${launcher}" CACHE STRING "")
  set(CMAKE_CXX_LINKER_LAUNCHER "${launcher}" CACHE STRING "")
endif()
