# `cpack -G DEB` in the build folder makes hexcheck_<version>_<arch>.deb, and
# `cpack -G ZIP` in the windows build hexcheck-<version>-win64.zip, from what
# cmake/Install.cmake installs.
include(${CMAKE_CURRENT_LIST_DIR}/Publisher.cmake)
set(CPACK_PACKAGE_NAME hexcheck)
set(CPACK_PACKAGE_VENDOR "hexcheck developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "checker for machine-code listings typed in as hex text")
set(CPACK_PACKAGE_DESCRIPTION
    "hexcheck reads the listing ASM.txt, typed in by hand from a printed page as
lines of an address and eight hex bytes, and writes the report result.txt: for
every line the address, the bytes, their exclusive-or to compare with the
printed check value, a note for characters that have no place in a listing, a
marker where the addresses stop following each other in steps of eight, and
flags where several bytes share the easily misread digits 8 and B.")
# A local build's contact is no one's: example.invalid is reserved for that.
if(HEXCHECK_CONTACT)
  set(CPACK_PACKAGE_CONTACT "${HEXCHECK_CONTACT}")
else()
  set(CPACK_PACKAGE_CONTACT "hexcheck local build <local-build@example.invalid>")
  string(APPEND CPACK_PACKAGE_DESCRIPTION "

This is a local build, not a published release: no one answers for it at
its contact address.")
endif()
if(HEXCHECK_HOMEPAGE)
  set(CPACK_PACKAGE_HOMEPAGE_URL "${HEXCHECK_HOMEPAGE}")
endif()
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
# The folders' modes as the files' are, whatever the umask of the build.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})
set(CPACK_RPM_DEFAULT_DIR_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/StagedFolderModes.cmake)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

# For another processor dpkg and rpmbuild would describe this machine: the
# architecture is the target's, and the .deb's dependencies come from the
# cross tool chain (rpmbuild reads any processor's programs itself).
if(CMAKE_CROSSCOMPILING AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
  if(CMAKE_SYSTEM_PROCESSOR STREQUAL "aarch64")
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
  else()
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${CMAKE_SYSTEM_PROCESSOR})
  endif()
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
  set(CPACK_RPM_PACKAGE_ARCHITECTURE ${CMAKE_SYSTEM_PROCESSOR})
  set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/CrossDebianDepends.cmake)
  set(CPACK_HEXCHECK_READELF ${CMAKE_READELF})
  set(CPACK_HEXCHECK_PROGRAM ${PROJECT_BINARY_DIR}/hexcheck)
  list(TRANSFORM CMAKE_FIND_ROOT_PATH APPEND /lib OUTPUT_VARIABLE CPACK_HEXCHECK_LIBRARY_DIRS)
endif()

# `cpack -G RPM` makes hexcheck-<version>-1.<arch>.rpm with the same files.
set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
# RPM's summary starts with a capital, Debian's does not.
set(CPACK_RPM_PACKAGE_SUMMARY "Checker for machine-code listings typed in as hex text")
set(CPACK_RPM_PACKAGE_LICENSE MIT)
set(CPACK_RPM_PACKAGE_GROUP "Development/Tools")
set(CPACK_RPM_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
# The manual's folders belong to the system; rpmbuild's links by build id are no file of ours.
list(APPEND CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION /usr/share/man /usr/share/man/man1)
# So are the catalogues' folders; each catalogue is marked with its language,
# which rpm installs only for the languages the system is set to keep.
list(APPEND CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION /usr/share/locale)
foreach(language IN LISTS HEXCHECK_LANGUAGES)
  list(APPEND CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION /usr/share/locale/${language}
       /usr/share/locale/${language}/LC_MESSAGES)
  list(APPEND CPACK_RPM_USER_FILELIST
       "%lang(${language}) /usr/share/locale/${language}/LC_MESSAGES/hexcheck.mo")
endforeach()
# Reproducible: the build's time and the files' times are SOURCE_DATE_EPOCH's, and no machine's name.
set(CPACK_RPM_SPEC_MORE_DEFINE "%define _build_id_links none
%define packager ${CPACK_PACKAGE_CONTACT}
%define use_source_date_epoch_as_buildtime 1
%define clamp_mtime_to_source_date_epoch 1
%define _buildhost reproducible")

# The changelog, the copyright file and the compressed manual page.
if(NOT WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/PackageDocuments.cmake)
endif()

include(CPack)
