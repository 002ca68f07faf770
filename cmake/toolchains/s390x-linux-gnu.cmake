# Cross build for Linux on IBM Z, a big-endian processor, with Debian's cross
# compiler; the tests run under qemu's user-mode emulation.
#   cmake -S . -B build/s390x --toolchain cmake/toolchains/s390x-linux-gnu.cmake
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(HEXCHECK_TARGET s390x-linux-gnu)
set(HEXCHECK_QEMU_NAME qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
