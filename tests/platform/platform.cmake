# SPDX-License-Identifier: MIT
korv_test(platform_tests
  text_input_test.cpp
  files_test.cpp
  small_files_test.cpp
)
