# Installed like a desktop program: the menu entry, the icon theme pictures, AppStream
# metadata, man pages and the udev rule; and the Debian package made from that install tree
# (`cmake --build build --target package`, or scripts/package).
include(GNUInstallDirs)
set(TESSERA_DESKTOP_ID org.tessera.Tessera)

# udev reads rules from /usr/lib/udev/rules.d and /etc/udev/rules.d only: a /usr install
# puts the rule with the system's, any other system prefix into /etc, and a prefix udev
# never reads (a home folder) keeps it in share/ for the user to copy. Worked out again at
# every configure, so that a folder configured anew for /usr (scripts/package) follows;
# -DTESSERA_UDEV_RULES_DIR=... chooses another place.
if(DEFINED CACHE{TESSERA_UDEV_RULES_DIR})
    set(_udev_dir ${TESSERA_UDEV_RULES_DIR})
elseif(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
    set(_udev_dir lib/udev/rules.d)
elseif(CMAKE_INSTALL_PREFIX MATCHES "^/(usr|opt)(/|$)")
    set(_udev_dir /etc/udev/rules.d)
else()
    set(_udev_dir ${CMAKE_INSTALL_DATADIR}/tessera/udev)
endif()
install(FILES packaging/udev/70-tessera-tz740lux.rules DESTINATION ${_udev_dir})

install(FILES packaging/desktop/${TESSERA_DESKTOP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(packaging/desktop/${TESSERA_DESKTOP_ID}.metainfo.xml
               ${CMAKE_BINARY_DIR}/packaging/${TESSERA_DESKTOP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${TESSERA_DESKTOP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(page tessera tessera-cli vkbd)
    configure_file(packaging/man/${page}.1 ${CMAKE_BINARY_DIR}/packaging/man/${page}.1 @ONLY)
    install(FILES ${CMAKE_BINARY_DIR}/packaging/man/${page}.1
            DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
if(TARGET tessera_icons)
    install(DIRECTORY ${TESSERA_ICON_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tessera)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Tessera developers <tessera@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "configuration program for the Vantor TZ740LUX-MK RGB mechanical keyboard")
set(CPACK_PACKAGE_DESCRIPTION
    "Remaps the keys of the keyboard's three on-board profiles, records and edits macros,
drives the lighting, switches profiles and backs up and restores every assignment. It
lives in the tray; tessera-cli does the same from scripts. A virtual keyboard (vkbd) lets
everything be tried without the hardware.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "onboard")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${PROJECT_SOURCE_DIR}/packaging/debian/postinst ${PROJECT_SOURCE_DIR}/packaging/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
