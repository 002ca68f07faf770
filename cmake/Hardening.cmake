# The hardening Debian and Fedora give every program they build, for every
# build of a program people run. Not under the sanitizers or the fuzzer, where
# fortified library calls would hide from them the accesses they are there to check.
#   HEXCHECK_HARDENING  OFF builds without, as for measuring what it costs
include(CMakeDependentOption)
include(CheckCXXCompilerFlag)

cmake_dependent_option(HEXCHECK_HARDENING
  "Build with stack protector, fortified library calls, PIE and read-only relocations" ON
  "NOT HEXCHECK_SANITIZE;NOT HEXCHECK_FUZZ" OFF)
if(NOT HEXCHECK_HARDENING)
  return()
endif()

add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security)
# Also when linking: where the C library has no stack protector of its own
# (MinGW-w64), the compiler then links GCC's libssp, which the fortified calls use too.
add_link_options(-fstack-protector-strong)
# Fortify needs the optimiser to know the objects' sizes, and warns without it.
# Undefined first, as some compilers (Ubuntu's) define it themselves.
set(optimised $<NOT:$<CONFIG:Debug>>)
add_compile_options($<${optimised}:-U_FORTIFY_SOURCE> $<${optimised}:-D_FORTIFY_SOURCE=2>)

# The rest is for ELF programs. A Windows program gets ASLR, high-entropy
# addresses and DEP from the linker's defaults, and its stack is probed page by
# page already (GCC 12 for Windows fails on -fstack-clash-protection).
# -fPIE for the static libraries too, not the -fPIC that CMake's
# POSITION_INDEPENDENT_CODE gives them: they only go into programs, and code
# built for a shared library may not inline its own functions.
if(NOT CMAKE_EXECUTABLE_FORMAT STREQUAL "ELF")
  return()
endif()
add_compile_options(-fPIE)
add_link_options(-pie LINKER:-z,relro LINKER:-z,now)

# Where the processor and the compiler have them: probes that keep the stack
# from being jumped over (x86, arm64, s390x), and the control-flow checks,
# Intel's CET on x86 and branch protection (BTI and pointer authentication) on arm64.
# -Werror: clang takes another processor's flag with no more than a warning.
set(CMAKE_REQUIRED_FLAGS -Werror)
foreach(flag -fstack-clash-protection -fcf-protection -mbranch-protection=standard)
  string(MAKE_C_IDENTIFIER "HEXCHECK_HAS${flag}" has_flag)
  check_cxx_compiler_flag(${flag} ${has_flag})
  if(${has_flag})
    add_compile_options(${flag})
  endif()
endforeach()
unset(CMAKE_REQUIRED_FLAGS)
