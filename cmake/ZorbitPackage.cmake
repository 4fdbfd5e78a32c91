# The Debian package of the window and the command line (scripts/package builds it with CPack).
set(ZORBIT_PACKAGE_MAINTAINER "The Orvel I2C Zorbit developers <zorbit@orvel.example>"
    CACHE STRING "Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvel-i2c-zorbit)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${ZORBIT_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# The builder's umask must not reach the package's folders.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ZORBIT_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the binaries link come from dpkg-shlibdeps. What Qt loads at run time by name is
# invisible to it: the window's display plugins and the database server's driver.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libqt6sql6-mysql")
# The toolkit's own dialogs in German; the adapter maker's library is not in Debian.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "service tool for Orvel digital pressure transmitters
Orvel I2C Zorbit reaches Orvel digital pressure transmitters, which are I2C
slaves, through an IO-Warrior 56 USB-to-I2C adapter. It scans the bus, shows
each transmitter's address, range, calibration date and status, gives a
transmitter a new slave address through a guarded procedure, and monitors
pressure and temperature live. Runs are recorded locally and can be
forwarded to a MySQL or MariaDB server.
.
The package holds the window (orvel-i2c-zorbit) and the command line
(orvel-zorbit-cli). The adapter is driven through libiowkit.so.1, the
IO-Warrior library of the adapter's maker, Code Mercenaries, which is not
in Debian and has to be installed separately.")

include(CPack)
