# The texts of web/page.html as a template of messages, for the template of
# every text (the `hexcheck-pot` target): the page translates each text and
# label by its English text, as no call marks it. Left out: the scripts and
# what is marked translate="no" (names, marks, the languages' own names).
#   cmake -DPAGE=web/page.html -DOUTPUT=page-html.pot -P PageTexts.cmake
cmake_policy(SET CMP0007 NEW)
string(ASCII 31 cut)
string(ASCII 29 semicolon)
file(READ ${PAGE} page)
string(FIND "${page}" "<body>" body)
string(SUBSTRING "${page}" ${body} -1 page)
string(REGEX REPLACE "<script[^>]*>[^<]*</script>" "${cut}" page "${page}")
string(REGEX REPLACE "<select[^>]*translate=\"no\"[^>]*>([^<]|<option[^>]*>|</option>)*</select>"
       "${cut}" page "${page}")
string(REGEX REPLACE "<([a-z0-9]+)[^>]*translate=\"no\"[^>]*>[^<]*</[a-z0-9]+>" "${cut}" page
       "${page}")
string(REPLACE ";" "${semicolon}" page "${page}")

set(texts "")
string(REGEX MATCHALL "aria-label=\"[^\"]*\"" labels "${page}")
foreach(label IN LISTS labels)
  string(REGEX REPLACE "^aria-label=\"(.*)\"$" "\\1" label "${label}")
  list(APPEND texts "${label}")
endforeach()
string(REGEX REPLACE "<[^>]*>" "${cut}" page "${page}")
string(REPLACE "${cut}" ";" pieces "${page}")
foreach(piece IN LISTS pieces)
  string(REGEX REPLACE "[ \t\r\n]+" " " piece "${piece}")
  string(STRIP "${piece}" piece)
  if(NOT piece STREQUAL "")
    list(APPEND texts "${piece}")
  endif()
endforeach()
list(REMOVE_DUPLICATES texts)

set(pot "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n")
foreach(text IN LISTS texts)
  string(REPLACE "${semicolon}" ";" text "${text}")
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  string(APPEND pot "\n#: web/page.html\nmsgid \"${text}\"\nmsgstr \"\"\n")
endforeach()
file(WRITE ${OUTPUT} "${pot}")
