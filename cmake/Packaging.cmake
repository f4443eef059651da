# The installed product: install() rules for a /usr layout and the Debian package made by CPack
# (scripts/package.sh). The program finds its read-only files in <prefix>/share/qitang beside
# <prefix>/bin, so the two destinations below belong together.

set(QITANG_APPSTREAM_ID "local.qitang.qitang"
    CACHE STRING "AppStream component id (reverse domain name; set it to a domain the office owns)")
set(QITANG_SCREENSHOTS_URL ""
    CACHE STRING "Web address where docs/screenshots/ is published; the metainfo names its screenshots there")
set(QITANG_PACKAGE_MAINTAINER "栖棠居务 developers <qitang@users.noreply.example.org>"
    CACHE STRING "Maintainer of the Debian package: Name <address>")

set(packaging_dir ${CMAKE_SOURCE_DIR}/packaging)
set(packaging_out ${CMAKE_BINARY_DIR}/packaging)

install(TARGETS qitang qitang-admin RUNTIME DESTINATION bin)
install(FILES ${install_files} DESTINATION share/qitang)

# The icon: the SVG the windows show, and PNGs rendered from it for the sizes of the icon theme.
set(icon_svg ${CMAKE_SOURCE_DIR}/src/app/icons/qitang.svg)
set(icon_sizes 16 24 32 48 64 128 256)
add_executable(qitang-render-icon ${packaging_dir}/render_icon.cpp)
set_target_properties(qitang-render-icon PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${packaging_out})
target_link_libraries(qitang-render-icon PRIVATE Qt6::Svg Qt6::Gui)
set(icon_pngs)
foreach(size ${icon_sizes})
    list(APPEND icon_pngs ${packaging_out}/icons/${size}.png)
    install(FILES ${packaging_out}/icons/${size}.png DESTINATION share/icons/hicolor/${size}x${size}/apps
            RENAME qitang.png)
endforeach()
add_custom_command(OUTPUT ${icon_pngs}
    COMMAND qitang-render-icon ${icon_svg} ${packaging_out}/icons ${icon_sizes}
    DEPENDS qitang-render-icon ${icon_svg}
    COMMENT "Rendering the program's icon")
add_custom_target(qitang_icons ALL DEPENDS ${icon_pngs})
install(FILES ${icon_svg} DESTINATION share/icons/hicolor/scalable/apps)

install(FILES ${packaging_dir}/qitang.desktop DESTINATION share/applications)

# Dates of the release: SOURCE_DATE_EPOCH when set (package.sh gives the last commit's), else now.
string(TIMESTAMP QITANG_RELEASE_DATE "%Y-%m-%d" UTC)
string(TIMESTAMP QITANG_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)

# AppStream allows screenshots only as web addresses: they are named when the address is known.
set(QITANG_SCREENSHOTS_XML "")
if(QITANG_SCREENSHOTS_URL)
    string(REGEX REPLACE "/+$" "" screenshots_url "${QITANG_SCREENSHOTS_URL}")
    set(screenshots
        "main-window|The main window with its toolbar|主窗口和工具栏"
        "resident-register|The resident register|住户登记"
        "checkout|Check-out with the settlement|退房结算"
        "checkin-browse|Browsing check-ins|入住查询"
        "overview|The occupancy overview|入住概况")
    string(APPEND QITANG_SCREENSHOTS_XML "  <screenshots>\n")
    set(kind " type=\"default\"")
    foreach(entry ${screenshots})
        string(REPLACE "|" ";" parts "${entry}")
        list(GET parts 0 file)
        list(GET parts 1 caption)
        list(GET parts 2 caption_zh)
        if(NOT EXISTS ${CMAKE_SOURCE_DIR}/docs/screenshots/${file}.png)
            message(FATAL_ERROR "The metainfo names docs/screenshots/${file}.png, which is not there")
        endif()
        string(APPEND QITANG_SCREENSHOTS_XML "    <screenshot${kind}>\n"
               "      <caption>${caption}</caption>\n"
               "      <caption xml:lang=\"zh-CN\">${caption_zh}</caption>\n"
               "      <image>${screenshots_url}/${file}.png</image>\n"
               "    </screenshot>\n")
        set(kind "")
    endforeach()
    string(APPEND QITANG_SCREENSHOTS_XML "  </screenshots>\n")
endif()
configure_file(${packaging_dir}/qitang.metainfo.xml.in ${packaging_out}/${QITANG_APPSTREAM_ID}.metainfo.xml @ONLY)
install(FILES ${packaging_out}/${QITANG_APPSTREAM_ID}.metainfo.xml DESTINATION share/metainfo)

# Files compressed as Debian installs them (gzip -n keeps the build's time out of them).
function(qitang_gzip source target)
    configure_file(${source} ${target} COPYONLY)
    execute_process(COMMAND gzip -9nf ${target} COMMAND_ERROR_IS_FATAL ANY)
endfunction()

# Manual pages, in English and in Chinese.
foreach(page qitang qitang-admin)
    qitang_gzip(${packaging_dir}/man/${page}.1 ${packaging_out}/man/man1/${page}.1)
    qitang_gzip(${packaging_dir}/man/${page}.zh_CN.1 ${packaging_out}/man/zh_CN/man1/${page}.1)
endforeach()
install(DIRECTORY ${packaging_out}/man/ DESTINATION share/man)

# Debian's documents of a package: the copyright file and the changelog, named changelog.gz as a
# native package's is (its version has no Debian revision).
configure_file(${packaging_dir}/changelog.in ${packaging_out}/changelog @ONLY)
qitang_gzip(${packaging_out}/changelog ${packaging_out}/doc/changelog)
install(FILES ${packaging_dir}/copyright ${packaging_out}/doc/changelog.gz DESTINATION share/doc/qitang)

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qitang)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "${QITANG_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "office program of a company dormitory (栖棠居务)")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "栖棠居务 keeps a company dormitory's register of beds, checks residents in and\n"
    "out with the settlement of the month's rent, lists, exports and prints what\n"
    "was recorded, and backs the records up. Its texts are Simplified Chinese.\n"
    "Each user's records live in ~/.local/share/qitang.")
string(JOIN "" CPACK_DEBIAN_PACKAGE_DESCRIPTION ${CPACK_DEBIAN_PACKAGE_DESCRIPTION})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What dpkg-shlibdeps cannot see: Qt's own Chinese texts, and a font with Chinese glyphs (the
# program picks the first of Noto Sans CJK, WenQuanYi Micro Hei and Droid Sans Fallback; without
# one its every text shows as boxes). The plugins it loads come with the libraries it links: the
# X11 platform and the ibus input context with libqt6gui6, the SVG icon and image plugins with
# libqt6svg6 (qt6-qpa-plugins holds only the VNC platform and a touch input).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-translations-l10n, fonts-noto-cjk | fonts-wqy-microhei | fonts-droid-fallback")
# Names are typed with an input method. ibus's Qt 6 input context comes with libqt6gui6; fcitx5,
# the Chinese desktops' usual one, reaches a Qt 6 program only through its Qt 6 front end.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fcitx5-frontend-qt6")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
