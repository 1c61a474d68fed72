# SPDX-License-Identifier: MIT
# Two Debian packages from the install rules: cpack -G DEB in a tree
# configured with the "package" preset (./dev.sh package).
#   korvane32          the terminal front end korv32, its manual page and
#                      completion: libc and libstdc++ only
#   korvane32-desktop  the desktop module, its entry, file types, icons,
#                      AppStream data and guide: Qt 6
# Each install rule names its component ("cli" or "desktop"); a rule that names
# none belongs to the command line. dpkg-shlibdeps finds the libraries each
# package's files link.
set(KORV_MAINTAINER "The Korvane32 developers <korvane32@users.noreply.github.com>"
    CACHE STRING "The Maintainer field of the Debian packages")

set(CPACK_PACKAGE_NAME korvane32)
set(CPACK_PACKAGE_VENDOR "The Korvane32 developers")
set(CPACK_PACKAGE_CONTACT "${KORV_MAINTAINER}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL cli desktop)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

set(CPACK_DEBIAN_CLI_PACKAGE_NAME korvane32)
set(CPACK_DEBIAN_CLI_DESCRIPTION
    "decode and encode files carried as text in mail and news
Korvane32 decodes and encodes binary files carried as text in e-mail
messages and news articles: MIME Base64, UUencode, XXencode, btoa,
BinHex 4.0 and yEnc. Encoded sections are found in every listed file, the
parts of split messages are joined across files, and files are encoded into
MIME multipart messages.
.
This package holds the terminal program korv32, which runs one decode or
encode operation from the command line, with its manual page and bash
completion. The desktop program is in korvane32-desktop.")

set(CPACK_DEBIAN_DESKTOP_PACKAGE_NAME korvane32-desktop)
set(CPACK_DEBIAN_DESKTOP_PACKAGE_SECTION x11)
# korv32 loads the module only when a display answers; the two come from one build.
set(CPACK_DEBIAN_DESKTOP_PACKAGE_DEPENDS "korvane32 (= ${PROJECT_VERSION})")
# The output list and Help open files and the user guide through xdg-open;
# Qt's platform plugins draw the window, on Wayland too.
set(CPACK_DEBIAN_DESKTOP_PACKAGE_RECOMMENDS "xdg-utils, qt6-wayland")
# Qt's own translations of the standard dialogs and buttons.
set(CPACK_DEBIAN_DESKTOP_PACKAGE_SUGGESTS "qt6-translations-l10n")
set(CPACK_DEBIAN_DESKTOP_DESCRIPTION
    "desktop program to decode and encode files carried as text in mail
Korvane32 decodes and encodes binary files carried as text in e-mail
messages and news articles: MIME Base64, UUencode, XXencode, btoa,
BinHex 4.0 and yEnc.
.
This package holds the Qt 6 desktop program: a file list to decode every
encoded section in, with the parts of split messages joined across files,
encoding into MIME multipart messages, the clipboard, and a user guide. It
registers the encoded file types with the desktop. korv32 starts it when a
display is there.")
include(CPack)
