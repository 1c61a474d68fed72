# SPDX-License-Identifier: MIT
target_sources(korvcore PRIVATE binhex.cpp binhex_rle.cpp)
