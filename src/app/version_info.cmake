# SPDX-License-Identifier: MIT
# The licence text is compiled in from LICENSE, so that --version, the About
# box and the installed copy can never disagree.
target_sources(korvcore PRIVATE version_info.cpp)
file(READ ${PROJECT_SOURCE_DIR}/LICENSE KORV_LICENCE_TEXT)
configure_file(licence_text.h.in ${PROJECT_BINARY_DIR}/generated/app/licence_text.h @ONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
target_include_directories(korvcore PRIVATE ${PROJECT_BINARY_DIR}/generated)
