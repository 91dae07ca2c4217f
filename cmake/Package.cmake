# Installation rules and the Debian package: the game on the PATH, its menu entry, icons,
# AppStream metadata, manual page, copyright and changelog. `cpack -G DEB` in the build folder
# (or the "package" target, or scripts/package) makes rozirozu_<version>_<arch>.deb.
#
# The version is ROZIROZU_VERSION, the one the window title shows. Debian versions must start
# with a digit, so a developer build ("dev") is packaged as <project version>~dev, which sorts
# before the release it leads to.

# The AppStream component id: the .desktop file, the metainfo file and the icons carry it.
set(ROZIROZU_APP_ID "io.github.rozirozu.Rozirozu")
set(ROZIROZU_PACKAGE_MAINTAINER "Rozirozu maintainers <maintainers@users.noreply.c-seed-8e1ba120.example>"
    CACHE STRING "The Maintainer field of the Debian package")

if(ROZIROZU_VERSION MATCHES "^[0-9][A-Za-z0-9.+~]*$")
  set(ROZIROZU_PACKAGE_VERSION "${ROZIROZU_VERSION}")
else()
  string(REGEX REPLACE "[^A-Za-z0-9.+~]" "" _rz_tag "${ROZIROZU_VERSION}")
  set(ROZIROZU_PACKAGE_VERSION "${PROJECT_VERSION}~${_rz_tag}")
endif()

# Games go to /usr/games, their manual pages to section 6 (Debian policy, "Games").
set(ROZIROZU_INSTALL_BINDIR games)
set(ROZIROZU_INSTALL_DATADIR share)
set(ROZIROZU_INSTALL_DOCDIR share/doc/rozirozu)
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# Read-only relocations and immediate binding for the installed program.
target_link_options(rozirozu PRIVATE -Wl,-z,relro -Wl,-z,now)

set(_rz_pkg_src ${CMAKE_SOURCE_DIR}/packaging)
set(_rz_pkg_out ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${_rz_pkg_out})
# Read below with file(); a change to them configures again.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             ${_rz_pkg_src}/description.txt ${CMAKE_SOURCE_DIR}/assets/fonts/OFL.txt)

# --- the player's description: first line the summary, then paragraphs ---
file(READ ${_rz_pkg_src}/description.txt _rz_desc)
string(REGEX REPLACE "\n+$" "" _rz_desc "${_rz_desc}")
string(FIND "${_rz_desc}" "\n" _rz_nl)
string(SUBSTRING "${_rz_desc}" 0 ${_rz_nl} ROZIROZU_SUMMARY)
math(EXPR _rz_nl "${_rz_nl} + 1")
string(SUBSTRING "${_rz_desc}" ${_rz_nl} -1 _rz_long)
string(REGEX REPLACE "^\n+" "" _rz_long "${_rz_long}")

# The same paragraphs as AppStream <p> elements.
string(REPLACE "&" "&amp;" _rz_xml "${_rz_long}")
string(REPLACE "<" "&lt;" _rz_xml "${_rz_xml}")
string(REPLACE ">" "&gt;" _rz_xml "${_rz_xml}")
string(REGEX REPLACE "\n\n+" "</p>\n    <p>" _rz_xml "${_rz_xml}")
string(REGEX REPLACE "([^>])\n" "\\1 " _rz_xml "${_rz_xml}")
set(ROZIROZU_METAINFO_DESCRIPTION "<p>${_rz_xml}</p>")

# --- files made from templates at configure time ---
# RFC 2822 date of the release for the changelog.
if(NOT ROZIROZU_RELEASE_DATE MATCHES "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
  message(FATAL_ERROR "ROZIROZU_RELEASE_DATE must be YYYY-MM-DD, not \"${ROZIROZU_RELEASE_DATE}\"")
endif()
set(_rz_year ${CMAKE_MATCH_1})
set(_rz_mm ${CMAKE_MATCH_2})
set(_rz_dd ${CMAKE_MATCH_3})
set(_rz_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
math(EXPR _rz_month_index "${_rz_mm} - 1")
list(GET _rz_months ${_rz_month_index} _rz_month)
# Day of the week by Sakamoto's method.
set(_rz_y ${_rz_year})
math(EXPR _rz_m "${_rz_mm}")
math(EXPR _rz_d "${_rz_dd}")
set(_rz_t 0 3 2 5 0 3 5 1 4 6 2 4)
if(_rz_m LESS 3)
  math(EXPR _rz_y "${_rz_y} - 1")
endif()
list(GET _rz_t ${_rz_month_index} _rz_tm)
math(EXPR _rz_wd "(${_rz_y} + ${_rz_y} / 4 - ${_rz_y} / 100 + ${_rz_y} / 400 + ${_rz_tm} + ${_rz_d}) % 7")
set(_rz_days Sun Mon Tue Wed Thu Fri Sat)
list(GET _rz_days ${_rz_wd} _rz_weekday)
set(ROZIROZU_RELEASE_DATE_RFC2822 "${_rz_weekday}, ${_rz_dd} ${_rz_month} ${_rz_year} 12:00:00 +0000")

# The font licence text, as the indented body of a machine-readable copyright stanza.
file(STRINGS ${CMAKE_SOURCE_DIR}/assets/fonts/OFL.txt _rz_ofl_lines)
file(READ ${CMAKE_SOURCE_DIR}/assets/fonts/OFL.txt _rz_ofl)
string(FIND "${_rz_ofl}" "SIL OPEN FONT LICENSE Version 1.1" _rz_ofl_start)
if(_rz_ofl_start LESS 0)
  message(FATAL_ERROR "assets/fonts/OFL.txt does not hold the SIL Open Font License 1.1")
endif()
string(SUBSTRING "${_rz_ofl}" ${_rz_ofl_start} -1 _rz_ofl)
string(REGEX REPLACE "\n+$" "" _rz_ofl "${_rz_ofl}")
list(GET _rz_ofl_lines 0 ROZIROZU_FONT_COPYRIGHT)
string(REGEX REPLACE "^Copyright " "" ROZIROZU_FONT_COPYRIGHT "${ROZIROZU_FONT_COPYRIGHT}")
# Empty lines become "."; twice, because a run of empty lines overlaps its own matches.
string(REGEX REPLACE "\n[ \t]*\n" "\n.\n" _rz_ofl "${_rz_ofl}")
string(REGEX REPLACE "\n[ \t]*\n" "\n.\n" _rz_ofl "${_rz_ofl}")
string(REPLACE "\n" "\n " ROZIROZU_OFL_TEXT " ${_rz_ofl}")

configure_file(${_rz_pkg_src}/metainfo.xml.in ${_rz_pkg_out}/${ROZIROZU_APP_ID}.metainfo.xml @ONLY)
configure_file(${_rz_pkg_src}/rozirozu.desktop.in ${_rz_pkg_out}/${ROZIROZU_APP_ID}.desktop @ONLY)
configure_file(${_rz_pkg_src}/copyright.in ${_rz_pkg_out}/copyright @ONLY)
configure_file(${_rz_pkg_src}/changelog.in ${_rz_pkg_out}/changelog @ONLY)
configure_file(${_rz_pkg_src}/rozirozu.6.in ${_rz_pkg_out}/rozirozu.6 @ONLY)

# Manual pages and changelogs are shipped compressed, without a name or time in the header.
set(_rz_gz)
foreach(_rz_name rozirozu.6 changelog)
  add_custom_command(
    OUTPUT ${_rz_pkg_out}/${_rz_name}.gz
    COMMAND sh -c "gzip -9n -c \"$0\" > \"$1\"" ${_rz_pkg_out}/${_rz_name} ${_rz_pkg_out}/${_rz_name}.gz
    DEPENDS ${_rz_pkg_out}/${_rz_name}
    COMMENT "Compressing ${_rz_name}"
    VERBATIM)
  list(APPEND _rz_gz ${_rz_pkg_out}/${_rz_name}.gz)
endforeach()
add_custom_target(rozirozu_package_files ALL DEPENDS ${_rz_gz})

# --- what is installed ---
install(TARGETS rozirozu RUNTIME DESTINATION ${ROZIROZU_INSTALL_BINDIR})
# A stripped program also loses the compilers' notes, as Debian's own packages do.
if(CMAKE_OBJCOPY)
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${ROZIROZU_INSTALL_BINDIR}/rozirozu\")
    endif()")
endif()
install(FILES ${_rz_pkg_out}/${ROZIROZU_APP_ID}.desktop DESTINATION ${ROZIROZU_INSTALL_DATADIR}/applications)
install(FILES ${_rz_pkg_out}/${ROZIROZU_APP_ID}.metainfo.xml DESTINATION ${ROZIROZU_INSTALL_DATADIR}/metainfo)
install(FILES ${_rz_pkg_out}/rozirozu.6.gz DESTINATION ${ROZIROZU_INSTALL_DATADIR}/man/man6)
install(FILES ${_rz_pkg_out}/copyright ${_rz_pkg_out}/changelog.gz DESTINATION ${ROZIROZU_INSTALL_DOCDIR})
# The icon tool's sizes; the theme has no 1024 folder, so that picture is the doubled 512 one.
foreach(_rz_size 16 32 48 64 128 256 512)
  install(FILES ${CMAKE_SOURCE_DIR}/assets/icons/icon_${_rz_size}.png
          DESTINATION ${ROZIROZU_INSTALL_DATADIR}/icons/hicolor/${_rz_size}x${_rz_size}/apps
          RENAME ${ROZIROZU_APP_ID}.png)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/assets/icons/icon_1024.png
        DESTINATION ${ROZIROZU_INSTALL_DATADIR}/icons/hicolor/512x512@2/apps
        RENAME ${ROZIROZU_APP_ID}.png)

# --- the Debian package ---
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME rozirozu)
set(CPACK_PACKAGE_VERSION "${ROZIROZU_PACKAGE_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${ROZIROZU_SUMMARY}")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "${_rz_long}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ROZIROZU_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Library dependencies come from the binary (dpkg-shlibdeps). Streaming needs ffmpeg, the chat
# sign-in a Secret Service keyring and xdg-open for the browser; the game runs without them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# fonts-wqy-microhei: a small font with the Chinese, Japanese and Korean characters the built-in
# font lacks, found through fontconfig for names in those scripts.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "ffmpeg, gnome-keyring, xdg-utils, fonts-wqy-microhei")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Nothing but the game itself is installed (the tests and benchmarks have no install rules).
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};Rozirozu;ALL;/")
include(CPack)
