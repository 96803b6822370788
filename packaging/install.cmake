# What `cmake --install` and the Debian package (scripts/package) install
# besides the programs (each program's folder installs its own binary).

# Manual pages, compressed as Debian ships them: one for every program on
# PATH (section 1 for users, 8 for the administrator's command).
set(ORLIX_MAN_PAGES docs/orlixpde.1 docs/orlixpde-print.1 docs/orlixpde-add-queue.8)
set(ORLIX_COMPRESSED_DOCS)
foreach(page ${ORLIX_MAN_PAGES})
  get_filename_component(name ${page} NAME)
  string(REGEX MATCH "[0-9]$" section ${name})
  set(out ${PROJECT_BINARY_DIR}/packaging/${name}.gz)
  add_custom_command(OUTPUT ${out}
    COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/${page} > ${out}
    DEPENDS ${PROJECT_SOURCE_DIR}/${page} VERBATIM)
  list(APPEND ORLIX_COMPRESSED_DOCS ${out})
  install(FILES ${out} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()

# The package's maintainer: a real address for the packages you publish
# (cmake -DORLIX_PACKAGE_MAINTAINER="Name <mail@host>").
set(ORLIX_PACKAGE_MAINTAINER "orlixpde developers <orlixpde-devel@example.org>"
    CACHE STRING "Maintainer field of the Debian package and its changelog")
# The changelog names the same maintainer; gzip -n: no time stamp inside.
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in ${PROJECT_BINARY_DIR}/packaging/changelog @ONLY)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/packaging/changelog.gz
  COMMAND gzip -9n -c ${PROJECT_BINARY_DIR}/packaging/changelog > ${PROJECT_BINARY_DIR}/packaging/changelog.gz
  DEPENDS ${PROJECT_BINARY_DIR}/packaging/changelog VERBATIM)
list(APPEND ORLIX_COMPRESSED_DOCS ${PROJECT_BINARY_DIR}/packaging/changelog.gz)
add_custom_target(orlix_compressed_docs ALL DEPENDS ${ORLIX_COMPRESSED_DOCS})
install(FILES ${PROJECT_BINARY_DIR}/packaging/changelog.gz packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The administrator's queue set-up command and the sample PPD it can be tried on.
install(PROGRAMS scripts/orlixpde-add-queue DESTINATION ${CMAKE_INSTALL_SBINDIR})
install(FILES samples/orlix-x7500.ppd DESTINATION ${CMAKE_INSTALL_DATADIR}/orlixpde/ppd)
install(FILES samples/one-page.ps samples/demo-keys.conf DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

# The print app on the desktop: "Open with" for PDF and PostScript.
install(FILES packaging/orlixpde-print.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/orlixpde-print.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# The key file's folder, where the programs look for it (fixed, not under
# the prefix): a template with every value commented out, no secret. The
# package's postinst gives both to group lp (folder 0750, file 0640).
# A key file already there (the real keys) is never replaced by the template.
install(CODE "
  if(EXISTS \"\$ENV{DESTDIR}/etc/orlixpde/keys.conf\")
    message(STATUS \"Kept: \$ENV{DESTDIR}/etc/orlixpde/keys.conf\")
  else()
    file(INSTALL DESTINATION /etc/orlixpde TYPE FILE PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ
         FILES \"${PROJECT_SOURCE_DIR}/packaging/keys.conf\")
  endif()")

# The driver's folders, owned by the filters' user. A package makes them in
# its postinst; a direct install as root makes them here.
install(CODE "
  if(\"\$ENV{DESTDIR}\" STREQUAL \"\" AND EXISTS /usr/bin/id)
    execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(uid STREQUAL \"0\")
      execute_process(COMMAND ${PROJECT_SOURCE_DIR}/packaging/debian/postinst configure)
    endif()
  endif()")

# Debian package: scripts/package (a RelWithDebInfo build with the prefix
# /usr). The binaries are stripped; their symbols go into the -dbgsym
# package beside it.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orlixpde)
set(CPACK_PACKAGE_VENDOR "orlixpde developers")
set(CPACK_PACKAGE_CONTACT "${ORLIX_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ORLIX_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "print driver client and CUPS filters for Orlix print servers")
file(READ ${PROJECT_SOURCE_DIR}/packaging/description ORLIX_PACKAGE_DESCRIPTION)
set(CPACK_PACKAGE_DESCRIPTION "${ORLIX_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# shlibdeps must not look for the private JP module among the system's
# libraries: the programs dlopen it by path.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS /usr/${ORLIX_JP_MODULE_DIR})
set(CPACK_DEBIAN_PACKAGE_DEPENDS "cups-daemon, cups-client, cups-core-drivers")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "cups-filters-core-drivers")
# CPackDeb splits the symbols off (objcopy --only-keep-debug) and strips the
# binaries itself (--strip-unneeded); CPACK_STRIP_FILES would strip them
# first and leave no symbols to keep.
set(CPACK_DEBIAN_DEBUGINFO_PACKAGE ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    "${PROJECT_SOURCE_DIR}/packaging/debian/postinst;${PROJECT_SOURCE_DIR}/packaging/debian/postrm;${PROJECT_SOURCE_DIR}/packaging/debian/conffiles")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
