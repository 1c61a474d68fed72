# SPDX-License-Identifier: MIT
target_sources(korvcore PRIVATE base64.cpp)
