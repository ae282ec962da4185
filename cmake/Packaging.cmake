# The Debian package: cpack -G DEB in the build folder writes kelvane_VERSION_ARCH.deb there.
# Its dependencies on shared libraries come from dpkg-shlibdeps; the font and the daemon it
# talks to are named here, since no library link shows them.

set(KELVANE_PACKAGE_MAINTAINER "Kelvane maintainers <maintainers@kelvane.example>"
    CACHE STRING "The Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Kelvane developers")
set(CPACK_PACKAGE_CONTACT ${KELVANE_PACKAGE_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Installed programs carry no debugging information (it stays in the build folder).
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${KELVANE_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The dialog font "MS Sans Serif" is pinned to DejaVu Sans through fontconfig.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gpsd")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "modemmanager")
# The first line is the summary, the rest the long description; CPack indents each line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "full-screen GPS dashboard
Kelvane shows, once a second, what a GPS receiver reports: a sky plot of the
satellites in view with their signal levels, or a compass, speedometer,
altimeter and fix dial with latitude, longitude, heading, speed and altitude.
.
It reads the gpsd daemon, which serves any USB or serial receiver, or NMEA
0183 sentences straight from a serial port, and runs in a window on a
desktop or full screen on a kiosk. kelvane-trace prints the same readings
headless, and kelvane-simchip simulates a serial GPS chip.")

include(CPack)
