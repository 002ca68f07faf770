# Read by cpack (CPACK_PROJECT_CONFIG_FILE) in a cross build for Linux, when the
# program is built: dpkg-shlibdeps reads only this machine's libraries, so the
# Debian package's dependencies are found in the cross tool chain instead.
#
# For each library the program needs (a NEEDED entry, read with the cross
# readelf), the Debian package that puts it in the tool chain's folder names in
# its shlibs file the target's package that provides it. Its version floor is
# the newest symbol version the program takes from it where those are release
# numbers (GLIBC_2.34, GCC_3.0), as glibc's and libgcc's are; libstdc++'s
# (GLIBCXX_3.4.21) are not, and there it is the version the program was
# linked against.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()

function(hexcheck_run out)
  execute_process(COMMAND ${ARGN} OUTPUT_VARIABLE output RESULT_VARIABLE failed
                  ERROR_VARIABLE error OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(failed)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "${command}: ${error}")
  endif()
  set(${out} "${output}" PARENT_SCOPE)
endfunction()

hexcheck_run(dynamic ${CPACK_HEXCHECK_READELF} -d -V -W ${CPACK_HEXCHECK_PROGRAM})
string(REPLACE "\n" ";" lines "${dynamic}")

set(needed "")
set(library "")
foreach(line IN LISTS lines)
  if(line MATCHES "\\(NEEDED\\).*\\[([^]]+)\\]")
    list(APPEND needed ${CMAKE_MATCH_1})
  elseif(line MATCHES "File: ([^ ]+)")
    set(library ${CMAKE_MATCH_1})
  elseif(line MATCHES "Name: (GLIBC|GCC)_([0-9.]+)( |$)")
    if(NOT DEFINED floor_${library} OR floor_${library} VERSION_LESS CMAKE_MATCH_2)
      set(floor_${library} ${CMAKE_MATCH_2})
    endif()
  endif()
endforeach()

set(depends "")
set(packages "")
foreach(soname IN LISTS needed)
  set(path "")
  foreach(dir IN LISTS CPACK_HEXCHECK_LIBRARY_DIRS)
    if(EXISTS ${dir}/${soname})
      set(path ${dir}/${soname})
      break()
    endif()
  endforeach()
  if(NOT path)
    message(FATAL_ERROR "${soname} is not in the tool chain's ${CPACK_HEXCHECK_LIBRARY_DIRS}")
  endif()
  hexcheck_run(owner dpkg-query -S ${path})
  string(REGEX REPLACE ":.*" "" tool_chain_package "${owner}")
  hexcheck_run(shlibs_file dpkg-query --control-path ${tool_chain_package} shlibs)
  file(STRINGS ${shlibs_file} shlibs)

  # libstdc++.so.6 is "libstdc++ 6 DEPENDENCY" there.
  string(REGEX REPLACE "\\.so\\." " " key ${soname})
  set(entry "")
  foreach(shlib IN LISTS shlibs)
    string(FIND "${shlib}" "${key} " at)
    if(at EQUAL 0)
      string(LENGTH "${key} " length)
      string(SUBSTRING "${shlib}" ${length} -1 entry)
    endif()
  endforeach()
  string(REGEX MATCH "^([^ :(]+)" package "${entry}")
  if(NOT package)
    message(FATAL_ERROR "${shlibs_file} names no package for ${soname}")
  endif()

  if(DEFINED floor_${soname})
    set(floor ${floor_${soname}})
  elseif(entry MATCHES "\\(>= ([^)]+)\\)")
    set(floor ${CMAKE_MATCH_1})
  else()
    hexcheck_run(version dpkg-query -W -f=\${Version} ${tool_chain_package})
    string(REGEX REPLACE "-[^-]*$" "" floor "${version}")
  endif()
  # Several libraries from one package (libc.so.6 and the loader, which the
  # stack protector's guard needs on arm64): the package once, at the highest floor.
  if(NOT DEFINED package_floor_${package})
    list(APPEND packages ${package})
    set(package_floor_${package} ${floor})
  elseif(package_floor_${package} VERSION_LESS floor)
    set(package_floor_${package} ${floor})
  endif()
endforeach()
foreach(package IN LISTS packages)
  list(APPEND depends "${package} (>= ${package_floor_${package}})")
endforeach()

list(SORT depends)
list(JOIN depends ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
message(STATUS "Depends: ${CPACK_DEBIAN_PACKAGE_DEPENDS} (from the cross tool chain)")
