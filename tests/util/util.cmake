# SPDX-License-Identifier: MIT
korv_test(util_tests line_ends_test.cpp)
target_link_libraries(util_tests PRIVATE GTest::gmock)

# The 100 MB conversion: ctest -L slow (or -LE slow to leave it out).
add_executable(util_slow_tests line_ends_slow_test.cpp)
target_link_libraries(util_slow_tests PRIVATE korvcore GTest::gtest GTest::gtest_main)
target_include_directories(util_slow_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests)
gtest_discover_tests(util_slow_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS slow TIMEOUT 900)
