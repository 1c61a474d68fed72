# Faults, hostile input, read sizes and scale: the whole system under stress.
korv_test(robustness_tests
  ${CMAKE_CURRENT_LIST_DIR}/read_size_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hostile_input_test.cpp
)
target_include_directories(robustness_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests)
