# Puts the page together as one file: the template with its style, its script
# and the checker's worker (the script around the compiled module), and a
# Content-Security-Policy that lets in only these, by their hashes.
#   cmake -DPAGE_DIR=web -DMODULE=hexcheck-web-module.js -DVERSION=1.2.3 -DTEXTS=page-texts.js
#         -DSCRIPT_MODULES=script/messages.js,script/search.js -DOUTPUT=hexcheck-web.html
#         -P assemble_page.cmake

# Base64 of the bytes that `hex` spells, as a policy's hash source needs them.
function(hex_to_base64 hex out)
  set(alphabet "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/")
  string(LENGTH "${hex}" size)
  set(text "")
  set(at 0)
  while(at LESS size)
    math(EXPR left "${size} - ${at}")
    if(left GREATER 6)
      set(left 6)
    endif()
    string(SUBSTRING "${hex}" ${at} ${left} group)
    # A short last group is filled up with zero bits and its missing characters become "=".
    math(EXPR missing "6 - ${left}")
    math(EXPR padding "${missing} / 2")
    string(REPEAT "0" ${missing} zeros)
    math(EXPR bits "0x${group}${zeros}")
    math(EXPR chars "4 - ${padding}")
    foreach(shift 18 12 6 0)
      if(chars GREATER 0)
        math(EXPR index "(${bits} >> ${shift}) & 63")
        string(SUBSTRING "${alphabet}" ${index} 1 char)
        string(APPEND text "${char}")
        math(EXPR chars "${chars} - 1")
      endif()
    endforeach()
    string(REPEAT "=" ${padding} pad)
    string(APPEND text "${pad}")
    math(EXPR at "${at} + 6")
  endwhile()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(hash_source text out)
  string(SHA256 hex "${text}")
  hex_to_base64("${hex}" base64)
  set(${out} "'sha256-${base64}'" PARENT_SCOPE)
endfunction()

file(READ "${PAGE_DIR}/page.html" page)
file(READ "${PAGE_DIR}/page.css" style)
file(READ "${PAGE_DIR}/page.js" script)
# The script's modules (SCRIPT_MODULES, paths under PAGE_DIR joined by ","), inside its closure.
string(REPLACE "," ";" script_modules "${SCRIPT_MODULES}")
set(modules "")
foreach(module_file IN LISTS script_modules)
  file(READ "${PAGE_DIR}/${module_file}" module_text)
  string(APPEND modules "${module_text}\n")
endforeach()
string(REPLACE "/*@MODULES@*/" "${modules}" script "${script}")
# The page's texts in every language, made from po/ (cmake/BuiltInCatalogues.cmake).
file(READ "${TEXTS}" texts)
string(REPLACE "/*@CATALOGUES@*/ {}" "${texts}" script "${script}")
file(READ "${PAGE_DIR}/worker.js" worker)
file(READ "${MODULE}" module)
string(APPEND worker "${module}")

# The worker's text sits in a script element that does not run: the HTML
# parser would end it early at either of these.
string(TOLOWER "${worker}" lower)
foreach(breaker "</script" "<!--")
  string(FIND "${lower}" "${breaker}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "the checker's script holds '${breaker}' and cannot be put in the page")
  endif()
endforeach()

hash_source("${style}" style_hash)
hash_source("${script}" script_hash)
# No connection, font, picture or frame at all: the page's own style and
# script, the worker it makes from its own text, and compiling that worker's
# WebAssembly.
set(csp "default-src 'none'; script-src ${script_hash} 'wasm-unsafe-eval'; style-src ${style_hash}; worker-src blob:; base-uri 'none'; form-action 'none'")

set(version "${VERSION}")
# Filled in one at a time, so that no part's text is searched for the next placeholder.
foreach(part VERSION CSP STYLE SCRIPT WORKER)
  string(FIND "${page}" "@${part}@" at)
  string(SUBSTRING "${page}" 0 ${at} before)
  string(LENGTH "@${part}@" length)
  math(EXPR after_at "${at} + ${length}")
  string(SUBSTRING "${page}" ${after_at} -1 after)
  if(part STREQUAL "CSP")
    set(value "${csp}")
  else()
    string(TOLOWER "${part}" name)
    set(value "${${name}}")
  endif()
  set(page "${before}${value}${after}")
endforeach()
file(WRITE "${OUTPUT}" "${page}")
