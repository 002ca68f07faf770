# `cpack -G DEB` in the build folder makes hexcheck_<version>_<arch>.deb, and
# `cpack -G ZIP` in the windows build hexcheck-<version>-win64.zip, from what
# cmake/Install.cmake installs.
set(CPACK_PACKAGE_NAME hexcheck)
set(CPACK_PACKAGE_VENDOR "hexcheck developers")
set(CPACK_PACKAGE_CONTACT "hexcheck developers <hexcheck@example.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "checker for machine-code listings typed in as hex text")
set(CPACK_PACKAGE_DESCRIPTION
    "hexcheck reads the listing ASM.txt, typed in by hand from a printed page as
lines of an address and eight hex bytes, and writes the report result.txt: for
every line the address, the bytes, their exclusive-or to compare with the
printed check value, a note for characters that have no place in a listing, a
marker where the addresses stop following each other in steps of eight, and
flags where several bytes share the easily misread digits 8 and B.")
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

include(CPack)
