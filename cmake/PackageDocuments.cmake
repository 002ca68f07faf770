# The documents a distribution's package carries beside the program, made at
# configure time into ${PROJECT_BINARY_DIR}/doc/ and installed with it:
#   changelog.gz   Debian's changelog of a native package, from CHANGELOG.md
#   rpm-changelog  the same for the RPM's %changelog (CPACK_RPM_CHANGELOG_FILE)
#   copyright      Debian's machine-readable copyright file, from LICENSE
#   README.md      the README, with no link to a file that is not installed beside it
# and the manual page compressed beside itself, man/hexcheck.1.gz.
# Needs CPACK_PACKAGE_CONTACT, the maintainer the changelog entries name.
set(HEXCHECK_DOCUMENTS_DIR ${PROJECT_BINARY_DIR}/doc)
file(MAKE_DIRECTORY ${HEXCHECK_DOCUMENTS_DIR})
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_SOURCE_DIR}/LICENSE)

find_program(HEXCHECK_GZIP gzip)
if(NOT HEXCHECK_GZIP)
  message(FATAL_ERROR "gzip compresses the changelog and the manual page for the packages")
endif()

# Compresses FILE into FILE.gz as Debian wants it: best compression, no name or time in it.
function(hexcheck_gzip file)
  execute_process(COMMAND ${HEXCHECK_GZIP} -9nkf ${file} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip -9n ${file} failed: ${failed}")
  endif()
endfunction()

# Reads a text file into a list of its lines. ";" and the brackets would split
# or join CMake's list elements, so they stand in for themselves as @SEMI@,
# @OPEN@ and @CLOSE@ until hexcheck_write_text puts them back.
function(hexcheck_read_lines file out)
  file(READ ${file} text)
  string(REPLACE ";" "@SEMI@" text "${text}")
  string(REPLACE "[" "@OPEN@" text "${text}")
  string(REPLACE "]" "@CLOSE@" text "${text}")
  string(REGEX REPLACE "\n$" "" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

function(hexcheck_write_text file text)
  string(REPLACE "@SEMI@" ";" text "${text}")
  string(REPLACE "@OPEN@" "[" text "${text}")
  string(REPLACE "@CLOSE@" "]" text "${text}")
  file(WRITE ${file} "${text}")
endfunction()

# Fills the words of TEXT into lines of at most WIDTH columns, the first after
# FIRST and the others after MORE; gives them with their line ends.
function(hexcheck_wrap text first more width out)
  string(REGEX REPLACE "[ \t]+" ";" words "${text}")
  set(result "")
  set(line "${first}")
  set(empty TRUE)
  foreach(word IN LISTS words)
    if(word STREQUAL "")
      continue()
    endif()
    string(LENGTH "${line} ${word}" length)
    if(empty)
      string(APPEND line "${word}")
      set(empty FALSE)
    elseif(length GREATER width)
      string(APPEND result "${line}\n")
      set(line "${more}${word}")
    else()
      string(APPEND line " ${word}")
    endif()
  endforeach()
  set(${out} "${result}${line}\n" PARENT_SCOPE)
endfunction()

# The day of the week of a date, 0 for Sunday (Sakamoto's method).
function(hexcheck_weekday year month day out)
  set(offsets 0 3 2 5 0 3 5 1 4 6 2 4)
  math(EXPR index "${month} - 1")
  list(GET offsets ${index} offset)
  if(month LESS 3)
    math(EXPR year "${year} - 1")
  endif()
  math(EXPR weekday "(${year} + ${year} / 4 - ${year} / 100 + ${year} / 400 + ${offset} + ${day}) % 7")
  set(${out} ${weekday} PARENT_SCOPE)
endfunction()

# CHANGELOG.md: a heading "## VERSION (YYYY-MM-DD)" per version, newest
# first, and under it items "- ..." continued on lines indented by two spaces.
# Other headings, as "## Unreleased", and their items are no version's.
hexcheck_read_lines(${PROJECT_SOURCE_DIR}/CHANGELOG.md lines)
set(versions "")
set(version "")
set(item "")
foreach(line IN LISTS lines)
  if(line MATCHES "^## ([0-9][^ ]*) \\(([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])\\)$")
    set(version ${CMAKE_MATCH_1})
    list(APPEND versions ${version})
    set(date_${version} ${CMAKE_MATCH_2} ${CMAKE_MATCH_3} ${CMAKE_MATCH_4})
    set(items_${version} "")
    set(item "")
  elseif(line MATCHES "^#")
    set(version "")
    set(item "")
  elseif(version AND line MATCHES "^- (.*)$")
    list(APPEND items_${version} "${CMAKE_MATCH_1}")
    set(item ${version})
  elseif(item AND line MATCHES "^  +(.*)$")
    list(POP_BACK items_${version} last)
    list(APPEND items_${version} "${last} ${CMAKE_MATCH_1}")
  else()
    set(item "")
  endif()
endforeach()

list(GET versions 0 newest)
if(NOT newest STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "CHANGELOG.md's newest version is ${newest}, the project's is "
          "${PROJECT_VERSION}: give the version its entry there")
endif()

# Debian wants each entry later than the one before it: versions of one day
# get an hour each, the oldest 00:00, so that the newest stays the latest.
set(older_versions ${versions})
foreach(version IN LISTS versions)
  list(POP_FRONT older_versions)
  set(hour_${version} 0)
  foreach(older IN LISTS older_versions)
    if(date_${older} STREQUAL date_${version})
      math(EXPR hour_${version} "${hour_${version}} + 1")
    endif()
  endforeach()
  if(hour_${version} LESS 10)
    set(hour_${version} 0${hour_${version}})
  endif()
endforeach()

set(day_names Sun Mon Tue Wed Thu Fri Sat)
set(month_names Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
set(debian "")
set(rpm "")
foreach(version IN LISTS versions)
  list(GET date_${version} 0 year)
  list(GET date_${version} 1 month)
  list(GET date_${version} 2 day)
  string(REGEX REPLACE "^0" "" month "${month}")
  string(REGEX REPLACE "^0" "" day "${day}")
  hexcheck_weekday(${year} ${month} ${day} weekday)
  list(GET day_names ${weekday} day_name)
  math(EXPR index "${month} - 1")
  list(GET month_names ${index} month_name)
  string(LENGTH "${day}" digits)
  set(padded_day ${day})
  if(digits EQUAL 1)
    set(padded_day 0${day})
  endif()

  if(NOT debian STREQUAL "")
    string(APPEND debian "\n")
  endif()
  string(APPEND debian "${PROJECT_NAME} (${version}) unstable; urgency=medium\n\n")
  string(APPEND rpm "* ${day_name} ${month_name} ${padded_day} ${year} ${CPACK_PACKAGE_CONTACT} - ${version}-1\n")
  foreach(entry IN LISTS items_${version})
    string(REPLACE "`" "" entry "${entry}")
    hexcheck_wrap("${entry}" "  * " "    " 78 wrapped)
    string(APPEND debian "${wrapped}")
    hexcheck_wrap("${entry}" "- " "  " 78 wrapped)
    string(APPEND rpm "${wrapped}")
  endforeach()
  string(APPEND debian "\n -- ${CPACK_PACKAGE_CONTACT}  "
         "${day_name}, ${padded_day} ${month_name} ${year} ${hour_${version}}:00:00 +0000\n")
endforeach()

hexcheck_write_text(${HEXCHECK_DOCUMENTS_DIR}/changelog "${debian}")
hexcheck_gzip(${HEXCHECK_DOCUMENTS_DIR}/changelog)
hexcheck_write_text(${HEXCHECK_DOCUMENTS_DIR}/rpm-changelog "${rpm}")

# LICENSE: the license's name, its "Copyright (c) YEARS HOLDERS" line, and
# after it the text, which the copyright file indents, a lone "." for a blank line.
hexcheck_read_lines(${PROJECT_SOURCE_DIR}/LICENSE lines)
set(copyright "")
set(license "")
foreach(line IN LISTS lines)
  if(copyright STREQUAL "")
    if(line MATCHES "^Copyright \\([cC]\\) (.+)$")
      set(copyright "${CMAKE_MATCH_1}")
    endif()
  elseif(license STREQUAL "" AND line STREQUAL "")
    continue()
  elseif(line STREQUAL "")
    string(APPEND license " .\n")
  else()
    string(APPEND license " ${line}\n")
  endif()
endforeach()
if(copyright STREQUAL "" OR license STREQUAL "")
  message(FATAL_ERROR "LICENSE holds no \"Copyright (c) ...\" line followed by the license")
endif()
# Debian calls the MIT license Expat, after the program it first came with.
hexcheck_write_text(${HEXCHECK_DOCUMENTS_DIR}/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ${PROJECT_NAME}
Upstream-Contact: ${CPACK_PACKAGE_CONTACT}

Files: *
Copyright: ${copyright}
License: Expat
Comment: The MIT License.

License: Expat
${license}")

hexcheck_gzip(${PROJECT_BINARY_DIR}/man/hexcheck.1)

# README.md links files of the source that no package holds (docs/, man/) and
# shows pictures from docs/. Installed, a link to a file installed beside it
# points there, under that file's name where the link showed the path; the
# manual's source becomes `man hexcheck`, a link to another file of the source
# its text, and a picture its description; links into the page itself and to
# the web stay.
file(READ ${PROJECT_SOURCE_DIR}/README.md readme)
set(installed_as_examples/ASM.txt ASM.txt)
set(installed_as_LICENSE copyright)
set(installed_as_CHANGELOG.md changelog.gz)
string(REGEX MATCHALL "!?\\[[^]\n]*\\]\\([^)\n]*\\)" links "${readme}")
list(REMOVE_DUPLICATES links)
foreach(link IN LISTS links)
  string(REGEX MATCH "^(!?)\\[([^]]*)\\]\\(([^)]*)\\)$" parts "${link}")
  set(picture "${CMAKE_MATCH_1}")
  set(text "${CMAKE_MATCH_2}")
  set(target "${CMAKE_MATCH_3}")
  if(target MATCHES "^#" OR target MATCHES "^[a-z]+:")
    continue()
  elseif(picture)
    set(plain "*${text}*")
  elseif(target STREQUAL "man/hexcheck.1.in")
    set(plain "`man hexcheck`")
  elseif(DEFINED installed_as_${target})
    set(installed ${installed_as_${target}})
    if(text STREQUAL target)
      set(text ${installed})
    elseif(text STREQUAL "`${target}`")
      set(text "`${installed}`")
    endif()
    set(plain "[${text}](${installed})")
  else()
    set(plain "${text} (in the source)")
  endif()
  string(REPLACE "${link}" "${plain}" readme "${readme}")
endforeach()
# Pictures given as HTML, for their width, become their descriptions too.
string(REGEX REPLACE "<img src=\"docs/[^\"]*\"[^>]* alt=\"([^\"]*)\">" "*\\1*" readme "${readme}")

# Whoever reads the installed README has the program: using it comes first,
# building and installing it after the reference, before "More".
function(hexcheck_find_heading heading out)
  string(FIND "${readme}" "\n## ${heading}\n" position)
  if(position LESS 0)
    message(FATAL_ERROR "README.md has no heading \"## ${heading}\"")
  endif()
  set(${out} ${position} PARENT_SCOPE)
endfunction()
hexcheck_find_heading("Quick start" building)
hexcheck_find_heading("Using it" using)
hexcheck_find_heading("More" more)
math(EXPR building_length "${using} - ${building}")
math(EXPR using_length "${more} - ${using}")
string(SUBSTRING "${readme}" 0 ${building} introduction)
string(SUBSTRING "${readme}" ${building} ${building_length} building_text)
string(SUBSTRING "${readme}" ${using} ${using_length} using_text)
string(SUBSTRING "${readme}" ${more} -1 more_text)
set(readme "${introduction}${using_text}${building_text}${more_text}")
file(WRITE ${HEXCHECK_DOCUMENTS_DIR}/README.md "${readme}")
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${PROJECT_SOURCE_DIR}/README.md)

install(FILES ${HEXCHECK_DOCUMENTS_DIR}/changelog.gz ${HEXCHECK_DOCUMENTS_DIR}/copyright
              ${HEXCHECK_DOCUMENTS_DIR}/README.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
set(CPACK_RPM_CHANGELOG_FILE ${HEXCHECK_DOCUMENTS_DIR}/rpm-changelog)
