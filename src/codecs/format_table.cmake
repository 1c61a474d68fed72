# SPDX-License-Identifier: MIT
target_sources(korvcore PRIVATE format_table.cpp)
