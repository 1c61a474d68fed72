# SPDX-License-Identifier: MIT
korv_test(cli_tests cli_test.cpp cli_conventions_test.cpp mail_input_test.cpp
          yenc_cli_test.cpp)
target_link_libraries(cli_tests PRIVATE GTest::gmock)
add_dependencies(cli_tests korv32)

# Decoding a 200 MB attachment: ctest -L slow.
add_executable(cli_slow_tests cli_slow_test.cpp)
target_link_libraries(cli_slow_tests PRIVATE korvcore GTest::gtest GTest::gtest_main)
target_include_directories(cli_slow_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_compile_definitions(cli_slow_tests PRIVATE KORV_TEST_DATA="${CMAKE_SOURCE_DIR}/tests/data")
add_dependencies(cli_slow_tests korv32)
gtest_discover_tests(cli_slow_tests DISCOVERY_TIMEOUT 60
  PROPERTIES LABELS slow TIMEOUT 1200 ENVIRONMENT "KORV32=$<TARGET_FILE:korv32>")

korv_test(terminal_ui_tests terminal_ui_test.cpp)
target_link_libraries(terminal_ui_tests PRIVATE korvcli GTest::gmock)

# Runs with nobody to answer: names, concurrent runs, signals, limits, sets.
korv_test(unattended_tests unattended_test.cpp)
target_link_libraries(unattended_tests PRIVATE GTest::gmock)
add_dependencies(unattended_tests korv32)
