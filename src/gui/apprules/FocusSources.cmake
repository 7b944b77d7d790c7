# The focus sources' libraries: X11 through xcb and xcb-ewmh; wlroots compositors through
# wayland-client, with the foreign-toplevel protocol's code generated from the XML in the tree.
pkg_check_modules(TESSERA_FOCUS REQUIRED IMPORTED_TARGET xcb xcb-ewmh wayland-client)
find_program(WAYLAND_SCANNER wayland-scanner REQUIRED)
set(_protocol ${CMAKE_CURRENT_SOURCE_DIR}/apprules/protocols/wlr-foreign-toplevel-management-unstable-v1.xml)
set(_generated ${CMAKE_CURRENT_BINARY_DIR}/apprules-protocols)
set(_header ${_generated}/wlr-foreign-toplevel-management-unstable-v1-client-protocol.h)
set(_code ${_generated}/wlr-foreign-toplevel-management-unstable-v1-protocol.c)
add_custom_command(OUTPUT ${_header} ${_code}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_generated}
    COMMAND ${WAYLAND_SCANNER} client-header ${_protocol} ${_header}
    COMMAND ${WAYLAND_SCANNER} private-code ${_protocol} ${_code}
    DEPENDS ${_protocol} VERBATIM)
# Generated C, in a library of its own: the project's C++ warning flags are not for it.
add_library(tessera_wlr_protocol STATIC ${_code})
target_link_libraries(tessera_wlr_protocol PUBLIC PkgConfig::TESSERA_FOCUS)
target_sources(${target} PRIVATE ${_header})
target_include_directories(${target} PRIVATE ${_generated})
target_link_libraries(${target} PUBLIC tessera_wlr_protocol)
# The desktop helpers the rules page installs, next to the program in the build tree (an
# installed program finds them in <prefix>/share).
set(_helpers ${PROJECT_SOURCE_DIR}/packaging)
add_custom_target(tessera_desktop_helpers ALL
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${_helpers}/kwin/tessera-focus
            ${TESSERA_PROGRAM_DIR}/DesktopHelpers/kwin/scripts/tessera-focus
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${_helpers}/gnome-shell/tessera-focus@tessera.org
            ${TESSERA_PROGRAM_DIR}/DesktopHelpers/gnome-shell/extensions/tessera-focus@tessera.org
    VERBATIM)
add_dependencies(${target} tessera_desktop_helpers)
