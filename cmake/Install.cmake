# What `cmake --install` puts in place: the program, its manual page, and its
# documentation with the example listing and the license.
include(GNUInstallDirs)

configure_file(${PROJECT_SOURCE_DIR}/man/hexcheck.1.in ${PROJECT_BINARY_DIR}/man/hexcheck.1 @ONLY)

install(TARGETS hexcheck RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_BINARY_DIR}/man/hexcheck.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE
              ${PROJECT_SOURCE_DIR}/examples/ASM.txt
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
