# Cross build for Linux on IBM Z, a big-endian processor, with Debian's cross
# compiler; the tests run under qemu's user-mode emulation.
#   cmake -S . -B build/s390x --toolchain cmake/s390x-linux-gnu.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR s390x)

set(HEXCHECK_TARGET s390x-linux-gnu)
set(CMAKE_C_COMPILER ${HEXCHECK_TARGET}-gcc)
set(CMAKE_CXX_COMPILER ${HEXCHECK_TARGET}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${HEXCHECK_TARGET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# -L: the program's loader and libraries are the cross tool chain's.
find_program(HEXCHECK_QEMU qemu-s390x)
if(HEXCHECK_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${HEXCHECK_QEMU} -L /usr/${HEXCHECK_TARGET})
endif()
