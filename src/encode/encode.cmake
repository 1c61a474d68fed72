# SPDX-License-Identifier: MIT
target_sources(korvcore PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/encode_naming.cpp
  ${CMAKE_CURRENT_LIST_DIR}/encode_operation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/envelope.cpp
)
