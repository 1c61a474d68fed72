# SPDX-License-Identifier: MIT
target_sources(korvcore PRIVATE decode_tables.cpp)
