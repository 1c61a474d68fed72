# SPDX-License-Identifier: MIT
# Faults, hostile input, memory shortage, temporary files and read sizes: the
# whole system under stress.
korv_test(robustness_tests
  ${CMAKE_CURRENT_LIST_DIR}/read_size_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hostile_input_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/faults_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/memory_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/temp_files_test.cpp
)

