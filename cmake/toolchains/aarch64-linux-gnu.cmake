# Cross build for Linux on 64-bit ARM with Debian's cross compiler; the tests
# run under qemu's user-mode emulation.
#   cmake -S . -B build/arm64 --toolchain cmake/toolchains/aarch64-linux-gnu.cmake
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(HEXCHECK_TARGET aarch64-linux-gnu)
set(HEXCHECK_QEMU_NAME qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
