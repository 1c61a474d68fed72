# SPDX-License-Identifier: MIT
target_sources(korvcore PRIVATE line_ends.cpp)
