# cmake -DMANDOC=... -DPAGE=hexcheck.1 -DHTML=hexcheck.html -P ManualToHtml.cmake
# Writes the manual page as HTML; fails, leaving no half-written page, if mandoc does.
execute_process(COMMAND ${MANDOC} -Thtml ${PAGE} OUTPUT_FILE ${HTML}.tmp RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(REMOVE ${HTML}.tmp)
  message(FATAL_ERROR "mandoc -Thtml ${PAGE} failed: ${result}")
endif()
file(RENAME ${HTML}.tmp ${HTML})
