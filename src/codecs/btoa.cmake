# SPDX-License-Identifier: MIT
target_sources(korvcore PRIVATE btoa.cpp)
