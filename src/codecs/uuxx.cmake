# SPDX-License-Identifier: MIT
target_sources(korvcore PRIVATE uuxx.cpp)
