# SPDX-License-Identifier: MIT
target_sources(korvcore PRIVATE scanner.cpp detect_contents.cpp safe_name.cpp line_select.cpp)
