# Cross build for Linux on 64-bit ARM with Debian's cross compiler; the tests
# run under qemu's user-mode emulation.
#   cmake -S . -B build/arm64 --toolchain cmake/aarch64-linux-gnu.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(HEXCHECK_TARGET aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${HEXCHECK_TARGET}-gcc)
set(CMAKE_CXX_COMPILER ${HEXCHECK_TARGET}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${HEXCHECK_TARGET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# -L: the program's loader and libraries are the cross tool chain's.
find_program(HEXCHECK_QEMU qemu-aarch64)
if(HEXCHECK_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${HEXCHECK_QEMU} -L /usr/${HEXCHECK_TARGET})
endif()
