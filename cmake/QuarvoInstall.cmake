# What `cmake --install` puts under the prefix, and the Debian package made
# from the same rules (CPack's DEB generator, scripts/package.sh):
#
#   bin/quarvo                              the launcher (desktop/quarvo.sh): the program with its environment
#   lib/quarvo/quarvo                       the program
#   lib/quarvo/libqv_pdfview.so             the preview's PDF pages (documents/views/pdfplugin/)
#   share/quarvo/                           the shipped files (share/), found as <program>/../../share/quarvo
#   share/applications/quarvo.desktop       the menu entry, also for access files (*.qvp)
#   share/metainfo/, share/mime/packages/   AppStream metainfo, the access files' MIME type
#   share/icons/hicolor/                    the icon (SVG and PNG sizes)
#   share/doc/quarvo/                       copyright and changelog
#
# The files of the desktop (entry, metainfo, MIME type, icon) are in desktop/.

set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(qv_desktop ${CMAKE_SOURCE_DIR}/desktop)

install(TARGETS quarvo RUNTIME DESTINATION lib/quarvo)
install(PROGRAMS ${CMAKE_SOURCE_DIR}/desktop/quarvo.sh DESTINATION bin RENAME quarvo)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/share/ DESTINATION share/quarvo)
install(FILES ${qv_desktop}/quarvo.desktop DESTINATION share/applications)
install(FILES ${qv_desktop}/example.quarvo.Quarvo.metainfo.xml DESTINATION share/metainfo)
install(FILES ${qv_desktop}/quarvo-mime.xml DESTINATION share/mime/packages RENAME quarvo.xml)
install(FILES ${qv_desktop}/icons/quarvo.svg DESTINATION share/icons/hicolor/scalable/apps)
foreach(size 16 24 32 48 64 128 256)
  install(FILES ${qv_desktop}/icons/quarvo-${size}.png DESTINATION share/icons/hicolor/${size}x${size}/apps
          RENAME quarvo.png)
endforeach()
# Debian's documentation files: the copyright, and the changelog compressed as
# the policy asks (gzip -9n: no name and time in the header).
set(qv_changelog ${CMAKE_BINARY_DIR}/desktop/changelog.gz)
add_custom_command(OUTPUT ${qv_changelog}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/desktop
  COMMAND gzip -9n < ${qv_desktop}/changelog > ${qv_changelog}
  DEPENDS ${qv_desktop}/changelog
  COMMENT "Compressing the changelog")
add_custom_target(qv_changelog ALL DEPENDS ${qv_changelog})
add_dependencies(quarvo qv_changelog)
install(FILES ${qv_desktop}/copyright ${qv_changelog} DESTINATION share/doc/quarvo)

# The desktop's own checkers accept the desktop entry and the metainfo (where
# they are installed: desktop-file-utils, appstream).
if(QV_BUILD_TESTS)
  find_program(QV_DESKTOP_FILE_VALIDATE desktop-file-validate)
  if(QV_DESKTOP_FILE_VALIDATE)
    add_test(NAME qv_desktop_entry_valid COMMAND ${QV_DESKTOP_FILE_VALIDATE} ${qv_desktop}/quarvo.desktop)
  endif()
  find_program(QV_APPSTREAMCLI appstreamcli)
  if(QV_APPSTREAMCLI)
    add_test(NAME qv_metainfo_valid
             COMMAND ${QV_APPSTREAMCLI} validate --no-net ${qv_desktop}/example.quarvo.Quarvo.metainfo.xml)
  endif()
  foreach(t qv_desktop_entry_valid qv_metainfo_valid)
    if(TEST ${t})
      # Warnings fail as errors do.
      set_tests_properties(${t} PROPERTIES FAIL_REGULAR_EXPRESSION "(^|\n)(W|E): |warning:|error:")
    endif()
  endforeach()
endif()

# The Debian package. Its dependencies: the libraries the program and the PDF
# library link (dpkg-shlibdeps), and the packages of the libraries it opens
# when first used and of the programs it starts, found on this machine.
find_program(QV_DPKG_QUERY dpkg-query)
if(NOT QV_DPKG_QUERY)
  return()
endif()

# qv_deb_packages(<out> <file>...): the installed packages the files belong to,
# joined by ", "; a file not found or of no package is left out.
function(qv_deb_packages out)
  set(paths "")
  foreach(file ${ARGN})
    if(file AND EXISTS "${file}")
      list(APPEND paths "${file}")
    endif()
  endforeach()
  set(packages "")
  if(paths)
    execute_process(COMMAND ${QV_DPKG_QUERY} -S ${paths} OUTPUT_VARIABLE owners ERROR_QUIET)
    string(REPLACE "\n" ";" owners "${owners}")
    foreach(line ${owners})
      # "libsane1:amd64: /usr/lib/x86_64-linux-gnu/libsane.so.1"; a diversion's line has no package.
      if(line MATCHES "^([a-z0-9][a-z0-9.+-]+)(:[a-z0-9]+)?: /")
        list(APPEND packages ${CMAKE_MATCH_1})
      endif()
    endforeach()
    list(REMOVE_DUPLICATES packages)
  endif()
  string(REPLACE ";" ", " packages "${packages}")
  set(${out} "${packages}" PARENT_SCOPE)
endfunction()

# qv_deb_find(<list> <kind> <name>...): appends the files of libraries (kind
# LIBRARY, a soname), Qt's SQL drivers (SQL_DRIVER, a file name) or programs
# (PROGRAM) as this machine has them.
function(qv_deb_find list kind)
  set(found ${${list}})
  foreach(name ${ARGN})
    set(file "")
    if(kind STREQUAL "SQL_DRIVER")
      set(file ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_PLUGINS}/sqldrivers/${name})
    else()
      string(MAKE_C_IDENTIFIER "QV_DEB_${name}" var)
      if(kind STREQUAL "LIBRARY")
        find_library(${var} NAMES ${name})
      else()
        find_program(${var} NAMES ${name})
      endif()
      set(file "${${var}}")
    endif()
    if(file)
      # The package owns the path it installed, not one through a symbolic
      # link of the folder (/bin, /lib).
      get_filename_component(dir "${file}" DIRECTORY)
      get_filename_component(base "${file}" NAME)
      file(REAL_PATH "${dir}" dir)
      list(APPEND found "${dir}/${base}")
    endif()
  endforeach()
  set(${list} ${found} PARENT_SCOPE)
endfunction()

# Needed: the libraries opened at run time (X11 input, mail, Outlook messages,
# scanners), the SQL drivers of the default databases and of a Firebird
# server, and the programs that make text of documents and open files.
set(qv_needed "")
qv_deb_find(qv_needed LIBRARY libX11.so.6 libXtst.so.6 libcurl.so.4 libgsf-1.so.114 libsane.so.1)
qv_deb_find(qv_needed SQL_DRIVER libqsqlite.so libqsqlibase.so)
qv_deb_find(qv_needed PROGRAM pdftotext antiword catdoc xdg-open)
qv_deb_packages(qv_depends ${qv_needed})
# Recommended: ODBC servers, the embedded Firebird engine for local Firebird
# files, Qt's own texts in German, the commands' pictures, printing, the
# accessibility bus and the MIME tool of the access files' registration.
set(qv_wanted "")
qv_deb_find(qv_wanted SQL_DRIVER libqsqlodbc.so)
qv_deb_find(qv_wanted PROGRAM lpstat update-mime-database)
get_filename_component(qv_fb_libdir "${QV_FBCLIENT}" DIRECTORY)
file(GLOB qv_wanted_files ${qv_fb_libdir}/firebird/*/plugins/libEngine12.so ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_TRANSLATIONS}/qtbase_de.qm
     /usr/share/icons/Tango/index.theme /usr/libexec/at-spi-bus-launcher)
list(APPEND qv_wanted ${qv_wanted_files})
qv_deb_packages(qv_recommends ${qv_wanted})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quarvo)
set(CPACK_PACKAGE_VENDOR "Quarvo developers")
set(CPACK_PACKAGE_CONTACT "Quarvo developers <support@quarvo.example>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "document management for the Linux desktop")
set(CPACK_PACKAGE_DESCRIPTION "Quarvo keeps a record for every document file: its name, project,
document type and further fields, in a database of its own (SQLite) or on a
Firebird or ODBC database server that several workstations share. Documents
are found by their fields, by project and through a full-text index, and are
opened and printed with the program of their type.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://www.quarvo.example/)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${qv_depends}")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "${qv_recommends}")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "firebird3.0-server, odbc-postgresql, sane-utils")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# gzip: the program (10 MB stripped) packs in about 2 s of processor time to
# 4.3 MB; xz took 14 s for 3.2 MB, which the package test would pay every run.
set(CPACK_DEBIAN_COMPRESSION_TYPE gzip)
include(CPack)
