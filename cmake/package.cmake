# The Debian package (cpack -G DEB, run by scripts/package.sh): whatever the
# install() rules put under the prefix /usr, with the copyright file and
# changelog that Debian expects, the manual pages compressed, the binaries
# stripped and Depends worked out by dpkg-shlibdeps.  Included last, after
# every folder has added its install() rules.

set(TAVO_PACKAGE_MAINTAINER "tavo maintainers <maintainers@tavo.example>"
    CACHE STRING "Maintainer field of the Debian package and its changelog")

install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The changelog's newest entry carries the project version; compressed as
# Debian wants it (gzip -9n: no name or time stamp inside).  A native
# package's changelog is changelog.gz.
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in ${PROJECT_BINARY_DIR}/changelog @ONLY)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/changelog.gz
                   COMMAND gzip -9n --stdout ${PROJECT_BINARY_DIR}/changelog > ${PROJECT_BINARY_DIR}/changelog.gz
                   DEPENDS ${PROJECT_BINARY_DIR}/changelog
                   VERBATIM)
add_custom_target(tavo_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/changelog.gz)
install(FILES ${PROJECT_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tavo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${TAVO_PACKAGE_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The map's fonts: DejaVu Sans for Latin, Greek, Cyrillic, Arabic and Hebrew,
# a fallback with Chinese, Japanese and Korean.  The country file of
# tavo-calc --call and --beam-chart, cty.dat, comes with hamradio-files.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
# Fallback fonts for the map's text: CJK, and colour emoji for a title or a
# name that holds them (without one they show as boxes); the country file
# for --call.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-droid-fallback | fonts-noto-cjk, fonts-noto-color-emoji, hamradio-files")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
# The extended description: CPack puts the summary above it and indents
# each line; an empty line becomes the " ." that separates paragraphs.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "tavo is a full-screen terminal calculator for radio amateurs. It gives the
distance and the true and reverse bearings between two points on the Clarke
1866 ellipsoid. Points are typed as Maidenhead grid squares or as latitude
and longitude, and it converts between the two. Your own station is kept in
a file in the current directory.

tavo-calc does the same calculations as a command, for scripts and logs,
draws a great-circle map centred on a station, and turns calls into their
DXCC entities and beam headings through the country file cty.dat.")
# A cross build packages for the machine it builds for, not for this one.
if(CMAKE_CROSSCOMPILING)
  execute_process(COMMAND dpkg-architecture -t ${CMAKE_LIBRARY_ARCHITECTURE} -qDEB_HOST_ARCH
                  OUTPUT_VARIABLE CPACK_DEBIAN_PACKAGE_ARCHITECTURE
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
# Every manual page installed, whichever folder installed it, is compressed
# in the staging tree before packing, and every program stripped further.
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/package-staging.cmake)
set(CPACK_TAVO_STRIP ${CMAKE_STRIP})
include(CPack)
