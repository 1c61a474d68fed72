# SPDX-License-Identifier: MIT
korv_test(app_tests
  command_line_test.cpp
  document_test.cpp
  priority_test.cpp
  settings_test.cpp
  validate_line_ends_test.cpp
)
target_link_libraries(app_tests PRIVATE GTest::gmock)
