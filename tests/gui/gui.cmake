# SPDX-License-Identifier: MIT
# GUI tests: the real windows and dialogs on the offscreen platform, answered
# through a scripted seam.
if(TARGET korvgui)
  find_package(Qt6 REQUIRED COMPONENTS Test)
  korv_test(gui_tests
    gui_test_main.cpp
    gui_desktop_test.cpp
    gui_dialogs_test.cpp
    gui_list_test.cpp
    gui_operations_test.cpp
    gui_launch_test.cpp
    gui_work_thread_test.cpp
  )
  target_link_libraries(gui_tests PRIVATE korvgui Qt6::Test)
  add_dependencies(gui_tests korv32)
  target_include_directories(gui_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  set_target_properties(gui_tests PROPERTIES AUTOMOC ON)
endif()

# The screenshot driver of scripts/screenshots.sh (not a test).
if(TARGET korvgui)
  add_executable(korv32_shots screenshot_tool.cpp)
  target_link_libraries(korv32_shots PRIVATE korvgui Qt6::Test)
  target_include_directories(korv32_shots PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
endif()
