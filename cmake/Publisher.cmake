# Who answers for the packages and where they come from are the publisher's,
# not the source's: settings, recorded in the release's BUILDINFO.
#   HEXCHECK_CONTACT   "Name <address>": the maintainer, packager and upstream contact
#   HEXCHECK_HOMEPAGE  the home page: the .deb's Homepage, the RPM's URL
# Unset, the packages are a local build and say so (cmake/Packaging.cmake).
set(HEXCHECK_CONTACT "" CACHE STRING
    "Who answers for the packages, as \"Name <address>\"; empty for a local build")
set(HEXCHECK_HOMEPAGE "" CACHE STRING "The home page the packages name; none where empty")
