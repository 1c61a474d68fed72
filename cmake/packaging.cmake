# SPDX-License-Identifier: MIT
# A Debian package from the install rules: cpack -G DEB in a tree configured
# with the "package" preset (./dev.sh package). dpkg-shlibdeps finds the
# libraries the programs link (Qt 6 among them).
set(CPACK_PACKAGE_NAME korvane32)
set(CPACK_PACKAGE_VENDOR "The Korvane32 developers")
set(CPACK_PACKAGE_CONTACT "The Korvane32 developers <korvane32@example.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "decode and encode files carried as text in mail and news")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${KORV_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The output list and Help open files and the user guide through xdg-open;
# Qt's platform plugins draw the window (the terminal front end needs neither).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, qt6-qpa-plugins")
# Qt's own translations of the standard dialogs and buttons.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "qt6-translations-l10n")
# CPack puts the summary on the first line itself.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Korvane32 decodes and encodes binary files carried as text in e-mail
messages and news articles: MIME Base64, UUencode, XXencode, btoa and
BinHex 4.0. Encoded sections are found in every listed file, the parts of
split messages are joined across files, and files are encoded into MIME
multipart messages.
.
The package holds the desktop program (Qt 6) and the terminal front end
korv32, which runs one decode or encode operation from the command line.")
include(CPack)
