# cmake -DBUILDS=... -DDIST=build/dist -DSOURCE=... -DVERSION=... -DCOMMIT=... -DEPOCH=...
#       [-DGIT=git] -DTOOLS=name=path;... [-DCONTACT=...] [-DHOMEPAGE=...]
#       [-DGPG=gpg -DSIGNING_KEY=key] -P DistCollect.cmake
# The last step of the dist build (cmake/Dist.cmake): puts the packages and
# the page its builds made into DIST, beside the source tarball, BUILDINFO and
# SHA256SUMS, signed into SHA256SUMS.asc with SIGNING_KEY where one is given;
# fails, naming it, where a build left out a file.
set(name hexcheck-${VERSION})
set(made
  web/hexcheck-web.html
  linux/packages/hexcheck_${VERSION}_amd64.deb
  linux/packages/${name}-1.x86_64.rpm
  arm64/packages/hexcheck_${VERSION}_arm64.deb
  arm64/packages/${name}-1.aarch64.rpm
  windows/packages/${name}-win64.zip)

file(REMOVE_RECURSE ${DIST})
file(MAKE_DIRECTORY ${DIST})
foreach(file IN LISTS made)
  if(NOT EXISTS ${BUILDS}/${file})
    message(FATAL_ERROR "The build left no ${BUILDS}/${file}")
  endif()
  file(COPY ${BUILDS}/${file} DESTINATION ${DIST})
endforeach()

# CPack's ZIP takes each file's time from the file and keeps its own
# extra fields: the archive's times become SOURCE_DATE_EPOCH here.
execute_process(COMMAND strip-nondeterminism --type zip --timestamp ${EPOCH} ${DIST}/${name}-win64.zip
                COMMAND_ERROR_IS_FATAL ANY)

if(GIT)
  # git archive writes the commit and its time into packaging/source-commit
  # (export-subst in .gitattributes), so that a build of the tarball gives these files too.
  execute_process(COMMAND ${GIT} -C ${SOURCE} archive --format=tar.gz --prefix=${name}/
                          --output=${DIST}/${name}.tar.gz ${COMMIT}
                  COMMAND_ERROR_IS_FATAL ANY)
else()
  message(STATUS "Built from the source tarball: ${name}.tar.gz is the one it came from")
endif()

# The tools that made the files, each with its first line of --version and
# the Debian package and version it came from.
set(info "hexcheck ${VERSION}\ncommit ${COMMIT}\nSOURCE_DATE_EPOCH ${EPOCH}\n")
if(EXISTS /etc/os-release)
  file(STRINGS /etc/os-release system REGEX "^PRETTY_NAME=")
  string(REGEX REPLACE "^PRETTY_NAME=\"?([^\"]*)\"?$" "\\1" system "${system}")
  string(APPEND info "system ${system}\n")
endif()
# The settings that go into the packages' bytes (cmake/Publisher.cmake).
if(CONTACT)
  string(APPEND info "HEXCHECK_CONTACT ${CONTACT}\n")
else()
  string(APPEND info "HEXCHECK_CONTACT (unset: a local build)\n")
endif()
if(HOMEPAGE)
  string(APPEND info "HEXCHECK_HOMEPAGE ${HOMEPAGE}\n")
else()
  string(APPEND info "HEXCHECK_HOMEPAGE (unset)\n")
endif()
string(APPEND info "\n")
foreach(tool IN LISTS TOOLS)
  string(REGEX REPLACE "=.*" "" tool_name "${tool}")
  string(REGEX REPLACE "^[^=]*=" "" path "${tool}")
  execute_process(COMMAND ${path} --version OUTPUT_VARIABLE version ERROR_QUIET
                  RESULT_VARIABLE failed)
  string(REGEX MATCH "[^\n]+" version "${version}")
  if(failed)
    set(version "")
  endif()
  set(line "${tool_name}:")
  if(version)
    string(APPEND line " ${version}")
  endif()
  # dpkg knows a program of /bin by that name, which is /usr/bin's on a merged system.
  get_filename_component(real_path ${path} REALPATH)
  string(REGEX REPLACE "^/usr/(s?bin)/" "/\\1/" root_path "${real_path}")
  foreach(known_path IN ITEMS ${real_path} ${root_path})
    execute_process(COMMAND dpkg-query -S ${known_path} OUTPUT_VARIABLE owner ERROR_QUIET
                    RESULT_VARIABLE failed OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT failed)
      string(REGEX REPLACE ":.*" "" owner "${owner}")
      execute_process(COMMAND dpkg-query -W -f=\${Version} ${owner} OUTPUT_VARIABLE package_version)
      string(APPEND line " [Debian package ${owner} ${package_version}]")
      break()
    endif()
  endforeach()
  string(APPEND info "${line}\n")
endforeach()
file(WRITE ${DIST}/BUILDINFO "${info}")

file(GLOB files RELATIVE ${DIST} ${DIST}/*)
list(SORT files)
set(sums "")
foreach(file IN LISTS files)
  file(SHA256 ${DIST}/${file} sum)
  string(APPEND sums "${sum}  ${file}\n")
endforeach()
file(WRITE ${DIST}/SHA256SUMS "${sums}")
message(STATUS "In ${DIST}:\n${sums}")

# The signature holds the time it was made, so it is the one file that differs
# from run to run; it signs the list, which does not.
if(SIGNING_KEY)
  execute_process(COMMAND ${GPG} --batch --yes --armor --detach-sign --local-user ${SIGNING_KEY}
                          --output ${DIST}/SHA256SUMS.asc ${DIST}/SHA256SUMS
                  COMMAND_ERROR_IS_FATAL ANY)
  message(STATUS "SHA256SUMS signed with ${SIGNING_KEY} into ${DIST}/SHA256SUMS.asc")
endif()
