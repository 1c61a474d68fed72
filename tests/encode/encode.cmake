# SPDX-License-Identifier: MIT
korv_test(encode_tests
  ${CMAKE_CURRENT_LIST_DIR}/envelope_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/encode_naming_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/encode_operation_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/round_trip_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/interop_test.cpp
)
