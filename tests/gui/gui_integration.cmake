# SPDX-License-Identifier: MIT
# The desktop integration: start-up with files, the licence, translations.
if(TARGET korvgui)
  find_package(Qt6 REQUIRED COMPONENTS Test)
  korv_test(gui_integration_tests gui_test_main.cpp gui_integration_test.cpp)
  target_link_libraries(gui_integration_tests PRIVATE korvgui Qt6::Test)
  target_include_directories(gui_integration_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  set_target_properties(gui_integration_tests PROPERTIES AUTOMOC ON)
endif()
