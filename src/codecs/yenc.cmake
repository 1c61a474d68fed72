# SPDX-License-Identifier: MIT
target_sources(korvcore PRIVATE crc32.cpp yenc.cpp)
