# The translations: po/<language>.po, the one source of the other languages for
# the console program, the Windows programs and the page. Made at build time:
# on Linux into gettext catalogues (.mo), installed where glibc looks for them;
# on Windows and for the page into a table built into the program
# (cmake/BuiltInCatalogues.cmake). The template, po/hexcheck.pot, is made only
# on asking (`--target hexcheck-pot`): it carries the time it was made.
include(GNUInstallDirs)

file(STRINGS ${PROJECT_SOURCE_DIR}/po/LINGUAS HEXCHECK_LANGUAGES REGEX "^[a-z]")
set(HEXCHECK_PO_FILES ${HEXCHECK_LANGUAGES})
list(TRANSFORM HEXCHECK_PO_FILES PREPEND ${PROJECT_SOURCE_DIR}/po/)
list(TRANSFORM HEXCHECK_PO_FILES APPEND .po)

find_program(HEXCHECK_MSGFMT msgfmt)
find_program(HEXCHECK_MSGATTRIB msgattrib)
find_program(HEXCHECK_XGETTEXT xgettext)
find_program(HEXCHECK_MSGMERGE msgmerge)
find_program(HEXCHECK_MSGCAT msgcat)
if(NOT HEXCHECK_MSGFMT OR NOT HEXCHECK_MSGATTRIB)
  message(FATAL_ERROR "msgfmt and msgattrib (Debian package gettext) make the message catalogues")
endif()

# The gettext catalogues, in the build folder as they are installed:
# <build>/locale/<language>/LC_MESSAGES/hexcheck.mo.
function(hexcheck_add_gettext_catalogues)
  set(catalogues "")
  foreach(language IN LISTS HEXCHECK_LANGUAGES)
    set(folder ${PROJECT_BINARY_DIR}/locale/${language}/LC_MESSAGES)
    set(mo ${folder}/hexcheck.mo)
    # --check: a translation whose placeholders differ from the English fails the build.
    add_custom_command(OUTPUT ${mo}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
      COMMAND ${HEXCHECK_MSGFMT} --check -o ${mo} ${PROJECT_SOURCE_DIR}/po/${language}.po
      DEPENDS ${PROJECT_SOURCE_DIR}/po/${language}.po
      VERBATIM)
    list(APPEND catalogues ${mo})
  endforeach()
  add_custom_target(hexcheck-catalogues ALL DEPENDS ${catalogues})
endfunction()

# The table of every language's translations, as C++: message_catalogues.cpp.
function(hexcheck_built_in_catalogues out)
  set(source ${PROJECT_BINARY_DIR}/message_catalogues.cpp)
  add_custom_command(OUTPUT ${source}
    COMMAND ${CMAKE_COMMAND} -DMSGFMT=${HEXCHECK_MSGFMT} -DMSGATTRIB=${HEXCHECK_MSGATTRIB}
            "-DLANGUAGES=${HEXCHECK_LANGUAGES}" -DPO_DIR=${PROJECT_SOURCE_DIR}/po
            -DWORK_DIR=${PROJECT_BINARY_DIR}/po -DOUTPUT=${source}
            -P ${PROJECT_SOURCE_DIR}/cmake/BuiltInCatalogues.cmake
    DEPENDS ${HEXCHECK_PO_FILES} ${PROJECT_SOURCE_DIR}/cmake/BuiltInCatalogues.cmake
    VERBATIM)
  # For the targets of other folders that build the core's sources once more (bench/, fuzz/).
  add_custom_target(hexcheck-built-in-catalogues DEPENDS ${source})
  set(${out} ${source} PARENT_SCOPE)
endfunction()

# The template for translators, from the messages marked in the code and the
# page's script, and the texts of the page (cmake/PageTexts.cmake); and each
# .po brought up to date with it (msgmerge), for a new or changed message.
if(HEXCHECK_XGETTEXT AND HEXCHECK_MSGMERGE AND HEXCHECK_MSGCAT)
  set(pot ${PROJECT_BINARY_DIR}/po/hexcheck.pot)
  file(GLOB_RECURSE marked_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/*.cpp
       ${PROJECT_SOURCE_DIR}/src/*.h ${PROJECT_SOURCE_DIR}/web/*.cpp ${PROJECT_SOURCE_DIR}/web/*.js)
  list(SORT marked_sources)
  add_custom_target(hexcheck-pot
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/po
    COMMAND ${HEXCHECK_XGETTEXT} --from-code=UTF-8 --package-name=hexcheck
            --package-version=${PROJECT_VERSION} --add-comments=TRANSLATORS: --no-wrap
            --keyword=Translated --keyword=Message:1 --keyword=MessageId
            --flag=Message:1:c-format
            -o ${pot}.code ${marked_sources}
    COMMAND ${CMAKE_COMMAND} -DPAGE=${PROJECT_SOURCE_DIR}/web/page.html -DOUTPUT=${pot}.page
            -P ${PROJECT_SOURCE_DIR}/cmake/PageTexts.cmake
    COMMAND ${HEXCHECK_MSGCAT} --use-first --no-wrap -o ${pot} ${pot}.code ${pot}.page
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    VERBATIM)
  set(merges "")
  foreach(po IN LISTS HEXCHECK_PO_FILES)
    list(APPEND merges COMMAND ${HEXCHECK_MSGMERGE} --update --backup=none --no-wrap ${po} ${pot})
  endforeach()
  add_custom_target(hexcheck-po-update ${merges} DEPENDS hexcheck-pot VERBATIM)
  # Every text of the code and the page has its translation in each .po (msgcmp), none fuzzy.
  if(BUILD_TESTING AND NOT CMAKE_CROSSCOMPILING)
    find_program(HEXCHECK_MSGCMP msgcmp REQUIRED)
    set(compare "")
    foreach(po IN LISTS HEXCHECK_PO_FILES)
      string(APPEND compare " && \"${HEXCHECK_MSGCMP}\" \"${po}\" \"${pot}\"")
    endforeach()
    add_test(NAME translations_complete
             COMMAND sh -c "\"${CMAKE_COMMAND}\" --build \"${PROJECT_BINARY_DIR}\" --target hexcheck-pot >/dev/null${compare}")
  endif()
endif()
