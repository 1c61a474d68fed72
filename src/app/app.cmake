# SPDX-License-Identifier: MIT
target_sources(korvcore PRIVATE
  command_line.cpp
  document.cpp
  ini_file.cpp
  settings.cpp
)
