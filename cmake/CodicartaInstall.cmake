# Installs the programs, the shipped data, the desktop entry, the icons and the AppStream file, and makes
# the Debian package (cpack -G DEB). Included once every program target exists.
include(GNUInstallDirs)

set(CODICARTA_ICON_SIZES 16 22 24 32 48 64 128 256 512)
set(CODICARTA_ICON_DIR ${PROJECT_BINARY_DIR}/icons/hicolor)
set(CODICARTA_APPSTREAM_ID io.github.codicarta.Codicarta)

# PNG icons rendered from the program's SVG picture at build time.
add_executable(codicarta_render_icon tools/RenderIcon.cpp)
target_link_libraries(codicarta_render_icon PRIVATE Qt6::Gui Qt6::Svg)
set(_icon_outputs)
foreach(size IN LISTS CODICARTA_ICON_SIZES)
    list(APPEND _icon_outputs ${CODICARTA_ICON_DIR}/${size}x${size}/apps/codicarta.png)
endforeach()
add_custom_command(OUTPUT ${_icon_outputs}
    COMMAND codicarta_render_icon ${PROJECT_SOURCE_DIR}/resources/icons/default.svg ${CODICARTA_ICON_DIR}
            ${CODICARTA_ICON_SIZES}
    DEPENDS codicarta_render_icon ${PROJECT_SOURCE_DIR}/resources/icons/default.svg
    COMMENT "Rendering the program icon")
add_custom_target(codicarta_icons ALL DEPENDS ${_icon_outputs})

# The release date in the AppStream file is the build date (SOURCE_DATE_EPOCH when set).
string(TIMESTAMP CODICARTA_RELEASE_DATE "%Y-%m-%d" UTC)
configure_file(resources/linux/${CODICARTA_APPSTREAM_ID}.metainfo.xml.in
               ${PROJECT_BINARY_DIR}/${CODICARTA_APPSTREAM_ID}.metainfo.xml @ONLY)

install(TARGETS codicarta codicarta-jetreader RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET importer)
    install(TARGETS importer RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(DIRECTORY data/ DESTINATION ${CMAKE_INSTALL_DATADIR}/codicarta)
install(FILES resources/linux/codicarta.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_BINARY_DIR}/${CODICARTA_APPSTREAM_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES resources/icons/default.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME codicarta.svg)
install(DIRECTORY ${CODICARTA_ICON_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)

set(CPACK_PACKAGE_NAME codicarta)
set(CPACK_PACKAGE_VENDOR "Codicarta")
set(CPACK_PACKAGE_CONTACT "Codicarta maintainers <codicarta@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Library of code snippets in a tree of languages and categories")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
# The shared libraries are found by dpkg-shlibdeps; the plugins Qt loads at run time are named here:
# the window system plugins and the SVG icon engine; Wayland support is recommended.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libqt6svg6")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
include(CPack)
