# Makes the table of translations built into a program where the system has no
# gettext (Windows, the page): every language of po/ in one C++ source, from
# the committed .po files as msgfmt reads them, without fuzzy or untranslated
# messages, so that those fall back to English as a gettext catalogue would.
#   cmake -DMSGFMT=... -DMSGATTRIB=... -DLANGUAGES="de;fr" -DPO_DIR=po
#         -DWORK_DIR=... -DOUTPUT=message_catalogues.cpp [-DSCRIPT_OUTPUT=texts.js]
#         -P BuiltInCatalogues.cmake
# SCRIPT_OUTPUT also gets them as a script's object, for the page's own texts.
file(MAKE_DIRECTORY ${WORK_DIR})

# What stands in for ";", "[" and "]" while a text goes through a CMake list,
# and what parts an entry's English from its translation.
string(ASCII 28 open_mark)
string(ASCII 29 semicolon_mark)
string(ASCII 30 close_mark)
string(ASCII 31 separator)

# The entries of `po` as a list of "<english>\x1F<translation>", each still in
# its .po escapes, which C++ and JavaScript read alike; ";", "[" and "]", which
# a CMake list takes apart, come as \x1D, \x1C and \x1E.
function(read_translations po out)
  file(READ ${po} content)
  string(REPLACE ";" "${semicolon_mark}" content "${content}")
  string(REPLACE "[" "${open_mark}" content "${content}")
  string(REPLACE "]" "${close_mark}" content "${content}")
  string(REPLACE "\n" ";" lines "${content};")
  set(entries "")
  set(field "")
  set(english "")
  set(translation "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^(msgid|msgstr) \"(.*)\"$")
      if(CMAKE_MATCH_1 STREQUAL "msgid" AND NOT english STREQUAL "" AND NOT translation STREQUAL "")
        list(APPEND entries "${english}${separator}${translation}")
      endif()
      if(CMAKE_MATCH_1 STREQUAL "msgid")
        set(translation "")
        set(english "${CMAKE_MATCH_2}")
      else()
        set(translation "${CMAKE_MATCH_2}")
      endif()
      set(field ${CMAKE_MATCH_1})
    elseif(line MATCHES "^\"(.*)\"$")
      if(field STREQUAL "msgid")
        string(APPEND english "${CMAKE_MATCH_1}")
      elseif(field STREQUAL "msgstr")
        string(APPEND translation "${CMAKE_MATCH_1}")
      endif()
    elseif(line MATCHES "^(msgctxt|msgid_plural|msgstr\\[)")
      message(FATAL_ERROR "${po}: ${CMAKE_MATCH_1}: the built-in catalogues have no contexts or plurals")
    elseif(NOT line MATCHES "^(#.*)?$")
      message(FATAL_ERROR "${po}: a line the built-in catalogues cannot read: ${line}")
    endif()
  endforeach()
  if(NOT english STREQUAL "" AND NOT translation STREQUAL "")
    list(APPEND entries "${english}${separator}${translation}")
  endif()
  set(${out} "${entries}" PARENT_SCOPE)
endfunction()

function(restored text out)
  string(REPLACE "${semicolon_mark}" ";" text "${text}")
  string(REPLACE "${open_mark}" "[" text "${text}")
  string(REPLACE "${close_mark}" "]" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

set(tables "")
set(catalogues "")
set(script "")
foreach(language IN LISTS LANGUAGES)
  set(po ${PO_DIR}/${language}.po)
  execute_process(COMMAND ${MSGFMT} --check -o ${WORK_DIR}/${language}.mo ${po}
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${po}: msgfmt --check fails")
  endif()
  execute_process(COMMAND ${MSGATTRIB} --translated --no-fuzzy --no-obsolete --no-wrap
                          --no-location -o ${WORK_DIR}/${language}.po ${po}
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${po}: msgattrib fails")
  endif()
  read_translations(${WORK_DIR}/${language}.po entries)
  string(APPEND tables "constexpr BuiltInTranslation k_${language}[] = {\n")
  string(APPEND script "  \"${language}\": {\n")
  foreach(entry IN LISTS entries)
    string(FIND "${entry}" "${separator}" at)
    string(SUBSTRING "${entry}" 0 ${at} english)
    math(EXPR after "${at} + 1")
    string(SUBSTRING "${entry}" ${after} -1 translation)
    restored("${english}" english)
    restored("${translation}" translation)
    string(APPEND tables "    {\"${english}\",\n     \"${translation}\"},\n")
    string(APPEND script "    \"${english}\":\n      \"${translation}\",\n")
  endforeach()
  string(APPEND tables "};\n")
  string(APPEND script "  },\n")
  string(APPEND catalogues "    {\"${language}\", k_${language}, std::size(k_${language})},\n")
endforeach()

set(source "// Made from po/*.po by cmake/BuiltInCatalogues.cmake at build time.
#include \"built_in_catalogues.h\"

#include <iterator>

namespace MainMod {

namespace {

${tables}
}  // namespace

const BuiltInCatalogue kBuiltInCatalogues[] = {
${catalogues}};
const std::size_t kBuiltInCatalogueCount = std::size(kBuiltInCatalogues);

}  // namespace MainMod
")
if(OUTPUT)
  file(WRITE ${OUTPUT} "${source}")
endif()
if(SCRIPT_OUTPUT)
  file(WRITE ${SCRIPT_OUTPUT} "{\n${script}}")
endif()
