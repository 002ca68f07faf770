# The same bytes from the same source, wherever and whenever it is built: no
# path of the source or build folder in a program with debug information, and
# no time stamp in a Windows program's header where SOURCE_DATE_EPOCH, which
# the linker would take instead, is unset (.ci/steps/54-same-bytes-elsewhere.sh
# fails without either). Not for Debug builds, whose debugger then finds the
# sources by their full paths.
if(CMAKE_BUILD_TYPE STREQUAL "Debug")
  return()
endif()
add_compile_options(-ffile-prefix-map=${PROJECT_BINARY_DIR}=build
                    -ffile-prefix-map=${PROJECT_SOURCE_DIR}=.)
if(MINGW)
  add_link_options(LINKER:--no-insert-timestamp)
endif()
