# SPDX-License-Identifier: MIT
target_sources(korvcore PRIVATE quoted_printable.cpp)
