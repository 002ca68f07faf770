# What `cmake --install` puts in place: the program, its manual page, and its
# documentation with the example listing and the license.
include(GNUInstallDirs)

# The folders it makes get the mode the files have, whatever the umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

configure_file(${PROJECT_SOURCE_DIR}/man/hexcheck.1.in ${PROJECT_BINARY_DIR}/man/hexcheck.1 @ONLY)

set(HEXCHECK_DOCS ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE
                  ${PROJECT_SOURCE_DIR}/examples/ASM.txt)

if(WIN32)
  # One folder to unzip and use as it is: both programs beside the documents,
  # and the manual page as a web page, since Windows has no man.
  find_program(HEXCHECK_MANDOC mandoc)
  if(NOT HEXCHECK_MANDOC)
    message(FATAL_ERROR "mandoc (Debian package mandoc) turns the manual page into HTML")
  endif()
  set(manual_html ${PROJECT_BINARY_DIR}/man/hexcheck.html)
  add_custom_command(OUTPUT ${manual_html}
    COMMAND ${CMAKE_COMMAND} -DMANDOC=${HEXCHECK_MANDOC} -DPAGE=${PROJECT_BINARY_DIR}/man/hexcheck.1
            -DHTML=${manual_html} -P ${PROJECT_SOURCE_DIR}/cmake/ManualToHtml.cmake
    DEPENDS ${PROJECT_SOURCE_DIR}/man/hexcheck.1.in ${PROJECT_SOURCE_DIR}/cmake/ManualToHtml.cmake
    VERBATIM)
  add_custom_target(manual-html ALL DEPENDS ${manual_html})
  # The web page, built with Emscripten in a build of its own: `cmake --workflow --preset dist`
  # hands it over, so that the published ZIP holds it; a ZIP made without it has no page.
  set(HEXCHECK_WEB_PAGE "" CACHE FILEPATH "hexcheck-web.html to put in the ZIP beside the programs")
  # The source README starts with building on Linux and links files that the
  # ZIP does not hold: the person who unzips it gets a README.txt of its own,
  # with Windows line ends, that names only what the ZIP holds.
  set(windows_readme_in ${PROJECT_SOURCE_DIR}/packaging/windows-README.txt.in)
  file(READ ${windows_readme_in} windows_readme_text)
  if(NOT HEXCHECK_WEB_PAGE)
    string(REGEX REPLACE "\n  hexcheck-web\.html [^\n]*(\n                     [^\n]*)*" ""
           windows_readme_text "${windows_readme_text}")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${windows_readme_in})
  set(windows_readme ${PROJECT_BINARY_DIR}/README.txt)
  file(CONFIGURE OUTPUT ${windows_readme} CONTENT "${windows_readme_text}" @ONLY
       NEWLINE_STYLE CRLF)
  # Notepad opens a file by its extension, and before Windows 10 shows LF-only line ends as one line.
  set(windows_license ${PROJECT_BINARY_DIR}/LICENSE.txt)
  configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${windows_license} @ONLY NEWLINE_STYLE CRLF)
  install(TARGETS hexcheck hexcheckw RUNTIME DESTINATION .)
  install(FILES ${windows_readme} ${windows_license} ${PROJECT_SOURCE_DIR}/examples/ASM.txt
                ${manual_html} DESTINATION .)
  if(HEXCHECK_WEB_PAGE)
    install(FILES ${HEXCHECK_WEB_PAGE} DESTINATION .)
  endif()
else()
  install(TARGETS hexcheck RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # A stripped install (cpack, cmake --install --strip) also drops what strip
  # keeps but no one needs: the compilers' names in .comment, as Debian's dh_strip does.
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                              \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/hexcheck\"
                      COMMAND_ERROR_IS_FATAL ANY)
    endif()")
  # Compressed, as the distributions keep manual pages (cmake/PackageDocuments.cmake).
  install(FILES ${PROJECT_BINARY_DIR}/man/hexcheck.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  # The license's text is in the copyright file beside them, and the README is
  # installed without its links into the source (cmake/PackageDocuments.cmake).
  list(REMOVE_ITEM HEXCHECK_DOCS ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/README.md)
  install(FILES ${HEXCHECK_DOCS} DESTINATION ${CMAKE_INSTALL_DOCDIR})
  # The message catalogues, where glibc's gettext looks for a program's own (cmake/Translations.cmake).
  foreach(language IN LISTS HEXCHECK_LANGUAGES)
    install(FILES ${PROJECT_BINARY_DIR}/locale/${language}/LC_MESSAGES/hexcheck.mo
            DESTINATION ${CMAKE_INSTALL_LOCALEDIR}/${language}/LC_MESSAGES)
  endforeach()
endif()
