# SPDX-License-Identifier: MIT
target_sources(korvcore PRIVATE section_survey.cpp)
