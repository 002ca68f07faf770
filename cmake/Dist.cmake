# `cmake --workflow --preset dist`: every file a release publishes. This
# configure builds nothing itself: its build makes each file in a build of its
# own below this build folder, from the presets the developers use, runs that
# build's tests (the Windows ones under wine, arm64's under qemu, the page's in
# Chromium; a failing test stops it), and then leaves in build/dist/:
#   hexcheck-<version>.tar.gz        the source: what git archive gives of the commit
#   hexcheck_<version>_amd64.deb, hexcheck_<version>_arm64.deb
#   hexcheck-<version>-1.x86_64.rpm, hexcheck-<version>-1.aarch64.rpm
#   hexcheck-<version>-win64.zip     both Windows programs, the manual and the web page
#   hexcheck-web.html                the web page
#   BUILDINFO                        the versions of the tools that made them
#   SHA256SUMS                       the files' checksums, for sha256sum -c
#   SHA256SUMS.asc                   its signature, where HEXCHECK_SIGNING_KEY names a key
# Every time in them is SOURCE_DATE_EPOCH, the commit's time, so that the same
# commit built elsewhere gives the same bytes. It installs nothing and needs no
# network: a missing tool stops the configure step with the Debian package that
# has it, and axe-core, which the page's tests take from npm's cache, with how
# to put it there.
#   HEXCHECK_DIST_TESTS  OFF makes the files without running the tests
#   HEXCHECK_DIST_JOBS   jobs for each build and its tests (CMAKE_BUILD_PARALLEL_LEVEL, or
#                        the processors)
#   HEXCHECK_CONTACT, HEXCHECK_HOMEPAGE  who answers for the packages and their home page
#                        (cmake/Publisher.cmake), handed to each build; unset, a local build
#   HEXCHECK_SIGNING_KEY a GnuPG key (its fingerprint) to sign SHA256SUMS with, into
#                        SHA256SUMS.asc; none by default
option(HEXCHECK_DIST_TESTS "Run each build's tests before packaging it" ON)
include(${CMAKE_CURRENT_LIST_DIR}/Publisher.cmake)
set(HEXCHECK_SIGNING_KEY "" CACHE STRING
    "GnuPG key to sign SHA256SUMS with, into SHA256SUMS.asc; none where empty")
cmake_host_system_information(RESULT jobs QUERY NUMBER_OF_LOGICAL_CORES)
if(DEFINED ENV{CMAKE_BUILD_PARALLEL_LEVEL})
  set(jobs $ENV{CMAKE_BUILD_PARALLEL_LEVEL})
endif()
set(HEXCHECK_DIST_JOBS ${jobs} CACHE STRING "Jobs for each build and its tests")

set(source ${PROJECT_SOURCE_DIR})
set(dist_dir ${source}/build/dist)
if(dist_dir STREQUAL PROJECT_BINARY_DIR)
  message(FATAL_ERROR "build/dist/ receives the release files: build the dist preset elsewhere")
endif()

# The commit: in a clone git tells it; in the source tarball git archive has
# written it into packaging/source-commit.
file(STRINGS ${source}/packaging/source-commit stamp REGEX "^[^#]")
if(stamp MATCHES "^([0-9a-f]+) ([0-9]+)$")
  set(commit ${CMAKE_MATCH_1})
  set(epoch ${CMAKE_MATCH_2})
  set(HEXCHECK_GIT "")
else()
  find_program(HEXCHECK_GIT git)
  if(NOT HEXCHECK_GIT)
    message(FATAL_ERROR "git (Debian package git) tells the commit to make the release of")
  endif()
  execute_process(COMMAND ${HEXCHECK_GIT} -C ${source} log -1 --format=%H\ %ct
                  OUTPUT_VARIABLE stamp OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
  if(failed OR NOT stamp MATCHES "^([0-9a-f]+) ([0-9]+)$")
    message(FATAL_ERROR "${source} is neither a git clone nor the source tarball")
  endif()
  set(commit ${CMAKE_MATCH_1})
  set(epoch ${CMAKE_MATCH_2})
  execute_process(COMMAND ${HEXCHECK_GIT} -C ${source} status --porcelain --untracked-files=no
                  OUTPUT_VARIABLE changed)
  if(changed)
    message(WARNING "Files differ from commit ${commit}: the packages hold them as they are, "
            "the source tarball as committed. Commit them for a release.")
  endif()
endif()
message(STATUS "Release ${PROJECT_VERSION} of commit ${commit}, SOURCE_DATE_EPOCH=${epoch}")

# Every tool the builds need, each with its Debian package; all missing ones named at once.
set(missing "")
set(missing_packages "")
set(tool_paths "")
function(hexcheck_need name package)
  string(MAKE_C_IDENTIFIER "HEXCHECK_DIST_${name}" variable)
  find_program(${variable} ${name} PATHS /usr/lib/wine)
  if(${variable})
    set(tool_paths ${tool_paths} "${name}=${${variable}}" PARENT_SCOPE)
  else()
    set(missing ${missing} "${name} (${package})" PARENT_SCOPE)
    set(missing_packages ${missing_packages} ${package} PARENT_SCOPE)
  endif()
endfunction()
function(hexcheck_need_file file package)
  if(NOT EXISTS ${file})
    set(missing ${missing} "${file} (${package})" PARENT_SCOPE)
    set(missing_packages ${missing_packages} ${package} PARENT_SCOPE)
  endif()
endfunction()
foreach(tool_package
    # The Linux packages and the manual page.
    g++:g++ ld:binutils make:make gzip:gzip mandoc:mandoc file:file dpkg:dpkg
    dpkg-shlibdeps:dpkg-dev rpmbuild:rpm
    # arm64, its tests under qemu.
    aarch64-linux-gnu-g++:g++-aarch64-linux-gnu aarch64-linux-gnu-ld:binutils-aarch64-linux-gnu
    qemu-aarch64:qemu-user
    # Windows, its tests under wine in a virtual display, one of them in French.
    x86_64-w64-mingw32-g++-posix:g++-mingw-w64-x86-64
    x86_64-w64-mingw32-ld:binutils-mingw-w64-x86-64
    wine:wine wineserver:wine wine64:wine64 Xvfb:xvfb localedef:locales
    # The web page, its tests in Chromium (npm takes their axe-core from its cache). emcc
    # compiles with Debian 12's LLVM 14 and binaryen, and runs its JavaScript tools with node.
    emcc:emscripten clang-14:clang-14 wasm-ld-14:lld-14 wasm-opt:binaryen
    node:nodejs npm:npm chromium:chromium chromedriver:chromium-driver
    # The printed page, read back from PDF.
    pdftotext:poppler-utils
    # The ZIP's times.
    strip-nondeterminism:strip-nondeterminism)
  string(REPLACE ":" ";" tool_package ${tool_package})
  hexcheck_need(${tool_package})
endforeach()
hexcheck_need_file(/usr/include/gtest/gtest.h libgtest-dev)
# The cross builds compile GoogleTest from its sources.
hexcheck_need_file(/usr/src/googletest/CMakeLists.txt googletest)
hexcheck_need_file(/usr/lib/python3/dist-packages/selenium python3-selenium)
if(missing)
  list(JOIN missing ", " missing)
  list(REMOVE_DUPLICATES missing_packages)
  list(JOIN missing_packages " " missing_packages)
  message(FATAL_ERROR "The release needs tools that are missing here (Debian packages in "
          "brackets): ${missing}.\nThey are installed with\n"
          "  apt-get install --no-install-recommends ${missing_packages}")
endif()

# axe-core for the page's tests, from npm's cache alone, as the lock file pins it by its hash.
# Debian has no package of it; npm fills its cache once, where the network can be reached.
set(axe_core "")
if(HEXCHECK_DIST_TESTS)
  set(axe_packages ${PROJECT_BINARY_DIR}/axe-core)
  file(REMOVE_RECURSE ${axe_packages})
  file(COPY ${source}/tests/web/package.json ${source}/tests/web/package-lock.json
       DESTINATION ${axe_packages})
  execute_process(COMMAND ${HEXCHECK_DIST_npm} ci --offline --ignore-scripts --no-audit --no-fund
                  WORKING_DIRECTORY ${axe_packages} RESULT_VARIABLE failed
                  OUTPUT_VARIABLE npm_said ERROR_VARIABLE npm_said)
  if(failed)
    file(READ ${source}/tests/web/package-lock.json lock)
    string(JSON axe_version GET "${lock}" packages node_modules/axe-core version)
    execute_process(COMMAND ${HEXCHECK_DIST_npm} config get cache
                    OUTPUT_VARIABLE npm_cache OUTPUT_STRIP_TRAILING_WHITESPACE)
    message(FATAL_ERROR "The page's tests need axe-core ${axe_version}, which is not in npm's "
            "cache (${npm_cache}); the release takes it from there, never from the network. "
            "Put it there once, on a machine that reaches the npm registry, with\n"
            "  npm cache add axe-core@${axe_version}\n"
            "(or -DHEXCHECK_DIST_TESTS=OFF makes the files without the tests). npm said:\n"
            "${npm_said}")
  endif()
  set(axe_core -DHEXCHECK_AXE_CORE=${axe_packages}/node_modules/axe-core)
endif()

# The key is looked for now, before an hour of builds, in the keyring of GNUPGHOME or ~/.gnupg.
set(signer "")
if(HEXCHECK_SIGNING_KEY)
  find_program(HEXCHECK_DIST_GPG gpg)
  if(NOT HEXCHECK_DIST_GPG)
    message(FATAL_ERROR "gpg (Debian package gnupg) signs SHA256SUMS with ${HEXCHECK_SIGNING_KEY}")
  endif()
  execute_process(COMMAND ${HEXCHECK_DIST_GPG} --batch --list-secret-keys ${HEXCHECK_SIGNING_KEY}
                  RESULT_VARIABLE failed OUTPUT_QUIET ERROR_QUIET)
  if(failed)
    message(FATAL_ERROR "GnuPG has no secret key ${HEXCHECK_SIGNING_KEY} to sign SHA256SUMS with")
  endif()
  set(signer ${HEXCHECK_DIST_GPG})
endif()

# BUILDINFO names the tools that shape the files' bytes, the ones that only run the tests not.
set(recorded g++ ld aarch64-linux-gnu-g++ aarch64-linux-gnu-ld x86_64-w64-mingw32-g++-posix
    x86_64-w64-mingw32-ld emcc clang-14 wasm-ld-14 wasm-opt node dpkg dpkg-shlibdeps rpmbuild
    gzip mandoc strip-nondeterminism)
# emcc runs the node that EM_NODE_JS names, where it is set, instead of the one on the PATH.
if(DEFINED ENV{EM_NODE_JS})
  list(TRANSFORM tool_paths REPLACE "^node=.*" "node=$ENV{EM_NODE_JS}")
endif()
set(buildinfo_tools "cmake=${CMAKE_COMMAND}")
if(HEXCHECK_GIT)
  list(APPEND buildinfo_tools "git=${HEXCHECK_GIT}")
endif()
foreach(tool IN LISTS tool_paths)
  string(REGEX REPLACE "=.*" "" tool_name "${tool}")
  if(tool_name IN_LIST recorded)
    list(APPEND buildinfo_tools "${tool}")
  endif()
endforeach()

# What every build runs with: the commit's time for every date, and no make
# flags of this build for the builds below it.
set(run ${CMAKE_COMMAND} -E env --unset=MAKEFLAGS --unset=MAKELEVEL SOURCE_DATE_EPOCH=${epoch})
set(jobs ${HEXCHECK_DIST_JOBS})

# One build from one of the configure presets: configure it in NAME below this
# folder, build it, run its tests, and make its packages with the GENERATORS.
# The build and test presets would build and test in the preset's own folder:
# what they add is given here (ENV, TEST_OPTIONS).
# RETRY runs a failing test once more, and then names each test that needed it.
#   hexcheck_dist_build(NAME PRESET [GENERATORS g...] [CONFIGURE -Dx=y...] [ENV VAR=value...]
#                       [BEFORE_TESTS command...] [TEST_OPTIONS option...] [RETRY] [AFTER target])
function(hexcheck_dist_build name preset)
  cmake_parse_arguments(PARSE_ARGV 2 arg "RETRY" "AFTER"
                        "GENERATORS;CONFIGURE;BEFORE_TESTS;TEST_OPTIONS;ENV")
  set(dir ${PROJECT_BINARY_DIR}/${name})
  set(env ${run} ${arg_ENV})
  set(commands
    COMMAND ${env} ${CMAKE_COMMAND} -S ${source} --preset ${preset} -B ${dir}
            -DHEXCHECK_CONTACT=${HEXCHECK_CONTACT} -DHEXCHECK_HOMEPAGE=${HEXCHECK_HOMEPAGE}
            ${arg_CONFIGURE}
    COMMAND ${env} ${CMAKE_COMMAND} --build ${dir} --parallel ${jobs})
  if(HEXCHECK_DIST_TESTS)
    if(arg_BEFORE_TESTS)
      list(APPEND commands COMMAND ${env} ${arg_BEFORE_TESTS})
    endif()
    if(arg_RETRY)
      list(APPEND arg_TEST_OPTIONS --repeat until-pass:2)
    endif()
    list(APPEND commands
      COMMAND ${env} ${CMAKE_CTEST_COMMAND} --test-dir ${dir} -j ${jobs} --output-on-failure
              ${arg_TEST_OPTIONS})
    if(arg_RETRY)
      list(APPEND commands
        COMMAND ${CMAKE_COMMAND} -DLOG=${dir}/Testing/Temporary/LastTest.log -DBUILD=${name}
                -P ${source}/cmake/RetriedTests.cmake)
    endif()
  endif()
  if(arg_GENERATORS)
    list(JOIN arg_GENERATORS "$<SEMICOLON>" generators)
    # With umask 022, as dpkg-buildpackage packages: the .deb takes the modes of
    # its three members from the files cpack writes for them.
    list(APPEND commands
      COMMAND ${CMAKE_COMMAND} -E rm -rf ${dir}/packages
      COMMAND ${env} sh -c "umask 022 && exec \"$@\"" cpack
              ${CMAKE_CPACK_COMMAND} --config ${dir}/CPackConfig.cmake -B ${dir}/packages
              -G ${generators})
  endif()
  add_custom_target(dist-${name} ${commands}
    WORKING_DIRECTORY ${source}
    COMMENT "The ${preset} build: configure, build, tests, packages"
    VERBATIM)
  # One build at a time, each with all the jobs.
  if(arg_AFTER)
    add_dependencies(dist-${name} dist-${arg_AFTER})
  endif()
endfunction()

hexcheck_dist_build(linux release GENERATORS DEB RPM)
hexcheck_dist_build(arm64 arm64 GENERATORS DEB RPM AFTER linux)
# Debian's emcc runs its tools with the node on the PATH, which may not search Debian's modules.
hexcheck_dist_build(web web CONFIGURE ${axe_core} ENV NODE_PATH=/usr/share/nodejs AFTER arm64)
# A wine of its own, set up before the tests start: the first program run in
# a new one would set it up while the others wait for it. wine on a heavily
# loaded machine now and then ends a program with an exception code: a test
# that fails runs once more, as the windows test preset has it, and is named.
hexcheck_dist_build(windows windows GENERATORS ZIP AFTER web
  CONFIGURE -DHEXCHECK_WEB_PAGE=${PROJECT_BINARY_DIR}/web/hexcheck-web.html
  ENV WINEPREFIX=${PROJECT_BINARY_DIR}/windows-wine WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
      DISPLAY=
  BEFORE_TESTS sh -c "\"$1\" wineboot --init && \"$2\" -w" wine ${HEXCHECK_DIST_wine}
               ${HEXCHECK_DIST_wineserver}
  RETRY)

add_custom_target(dist ALL
  COMMAND ${run} ${CMAKE_COMMAND} -DBUILDS=${PROJECT_BINARY_DIR} -DDIST=${dist_dir}
          -DSOURCE=${source} -DVERSION=${PROJECT_VERSION} -DCOMMIT=${commit} -DEPOCH=${epoch}
          -DGIT=${HEXCHECK_GIT} "-DTOOLS=${buildinfo_tools}"
          -DCONTACT=${HEXCHECK_CONTACT} -DHOMEPAGE=${HEXCHECK_HOMEPAGE}
          -DGPG=${signer} -DSIGNING_KEY=${HEXCHECK_SIGNING_KEY}
          -P ${source}/cmake/DistCollect.cmake
  WORKING_DIRECTORY ${source}
  COMMENT "The release files in ${dist_dir}"
  VERBATIM)
add_dependencies(dist dist-windows)
