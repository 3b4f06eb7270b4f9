# Installs the programs, the shipped data, the desktop entry, the icons, the AppStream file, the manual pages
# and the package documents, and makes the Debian package (cpack -G DEB). Included once every program target
# exists.
include(GNUInstallDirs)

# Who makes the package and where the project lives: the package's maintainer field, the copyright file,
# the AppStream file and the manual pages take them from here.
set(CODICARTA_DEVELOPER "The Codicarta developers")
set(CODICARTA_MAINTAINER "${CODICARTA_DEVELOPER} <codicarta@users.noreply.github.com>"
    CACHE STRING "Maintainer of the Debian package: name <address>")
set(CODICARTA_HOMEPAGE "https://github.com/codicarta/codicarta")
set(CODICARTA_BUGTRACKER "${CODICARTA_HOMEPAGE}/issues")
# The README's screenshots.
set(CODICARTA_SCREENSHOTS "https://raw.githubusercontent.com/codicarta/codicarta/main/docs")

set(CODICARTA_ICON_SIZES 16 22 24 32 48 64 128 256 512)
set(CODICARTA_ICON_DIR ${PROJECT_BINARY_DIR}/icons/hicolor)
set(CODICARTA_APPSTREAM_ID io.github.codicarta.Codicarta)
set(_packaging ${PROJECT_BINARY_DIR}/packaging)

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

# The release notes and dates come from CHANGELOG.md: CODICARTA_APPSTREAM_RELEASES, CODICARTA_RELEASE_DATE
# (the newest version's) and the Debian changelog.
include(cmake/CodicartaChangelog.cmake)
configure_file(resources/linux/${CODICARTA_APPSTREAM_ID}.metainfo.xml.in
               ${PROJECT_BINARY_DIR}/${CODICARTA_APPSTREAM_ID}.metainfo.xml @ONLY)
configure_file(resources/linux/copyright ${_packaging}/copyright @ONLY)

# Manual pages and the changelog are installed compressed, as Debian keeps them.
set(_compressed)
foreach(page codicarta.1 codicarta-importer.1 codicarta-jetreader.1)
    configure_file(resources/linux/${page}.in ${_packaging}/${page} @ONLY)
    list(APPEND _compressed ${_packaging}/${page})
endforeach()
list(APPEND _compressed ${CODICARTA_DEBIAN_CHANGELOG})
set(_gz_outputs)
foreach(file IN LISTS _compressed)
    add_custom_command(OUTPUT ${file}.gz COMMAND sh -c "gzip -9n < \"$1\" > \"$1.gz\"" sh ${file}
                       DEPENDS ${file} VERBATIM)
    list(APPEND _gz_outputs ${file}.gz)
endforeach()
add_custom_target(codicarta_package_docs ALL DEPENDS ${_gz_outputs})

# Folders as Debian wants them whatever the umask of the one installing.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                                WORLD_READ WORLD_EXECUTE)
install(TARGETS codicarta importer codicarta-jetreader RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY data/ DESTINATION ${CMAKE_INSTALL_DATADIR}/codicarta
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
install(FILES resources/linux/codicarta.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_BINARY_DIR}/${CODICARTA_APPSTREAM_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES resources/icons/default.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME codicarta.svg)
install(DIRECTORY ${CODICARTA_ICON_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES ${_packaging}/codicarta.1.gz ${_packaging}/codicarta-importer.1.gz
              ${_packaging}/codicarta-jetreader.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${_packaging}/copyright ${CODICARTA_DEBIAN_CHANGELOG}.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/codicarta)
install(FILES resources/linux/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME codicarta)

set(CPACK_PACKAGE_NAME codicarta)
set(CPACK_PACKAGE_VENDOR "${CODICARTA_DEVELOPER}")
set(CPACK_PACKAGE_CONTACT "${CODICARTA_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "library of code snippets in a tree of languages and categories")
set(CPACK_PACKAGE_DESCRIPTION
    "Codicarta keeps a programmer's code snippets, notes and reference pages in one
library, filed in a tree Language > Category > Document and stored in a single
SQLite file. A document opens in a syntax-highlighting editor for sixteen
languages; documents are found by keyword, language, category or content.

It offers import and export of text files, printing, several libraries, a
password for a library, English and Chinese windows, five skins, a tray icon
and a global hot key. Libraries of the Windows version and of the previous
version (Microsoft Jet files) are read through mdbtools; codicarta-importer
copies the documents of an old folianta.mdb into a library.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${CODICARTA_HOMEPAGE}")
# The shared libraries are found by dpkg-shlibdeps; the plugins Qt loads at run time are named here:
# the window system plugins, the SVG icon engine and Qt's own translations (the Chinese texts of the file,
# font, colour and print dialogs); Wayland support is recommended.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libqt6svg6, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
include(CPack)
