# What `cmake --install` puts where, and the Debian package CPack makes of it
# (`make package`). The layout, under the prefix (/usr in the package):
#   bin/velmoth                                  the game
#   share/velmoth/assets/                        its data, found relative to the executable
#                                                (tools/launch/AssetsRoot: ../share/velmoth)
#   share/applications/velmoth.desktop           the menu entry
#   share/icons/hicolor/<N>x<N>/apps/velmoth.png the icon
include(GNUInstallDirs)

install(TARGETS velmoth RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${VELMOTH_ROOT}/assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/velmoth/assets)
install(FILES ${VELMOTH_ROOT}/packaging/velmoth.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size 32 48 64 128 256)
  install(FILES ${VELMOTH_ROOT}/packaging/icons/${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME velmoth.png)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmoth)
set(CPACK_PACKAGE_VENDOR "Velmoth")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Velmoth developers <developers@velmoth.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "casual 3D puzzle game: pick objects into a bar of seven slots")
set(CPACK_PACKAGE_DESCRIPTION
  "A walled play area full of loose 3D objects under physics; pick them one by one into a bar of seven slots, and three equal objects in the bar are collected. Coins, boosters and test ads from local stand-ins; nothing leaves the machine.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The shared libraries the game links (SDL2, Bullet, SQLite, epoxy, ...) are worked out by
# dpkg-shlibdeps. OpenGL itself is loaded by libepoxy at run time, so no link names it.
find_program(VELMOTH_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(VELMOTH_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  message(STATUS "dpkg-shlibdeps not found: the Debian package lists only the OpenGL dependencies")
endif()
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libgl1, libegl1")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri")
include(CPack)
