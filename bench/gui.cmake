# SPDX-License-Identifier: MIT
# The desktop program against the terminal front end on one 100 MB decode
# (bench/gui_vs_terminal.sh; needs hyperfine and python3).
if(TARGET korv32 AND KORV_HAVE_GUI)
  add_custom_target(bench_gui_vs_terminal
    COMMAND ${CMAKE_COMMAND} -E env KORV_BUILD=${CMAKE_BINARY_DIR}
            ${CMAKE_CURRENT_SOURCE_DIR}/gui_vs_terminal.sh
    DEPENDS korv32
    USES_TERMINAL
    COMMENT "Decoding 100 MB: desktop program vs terminal front end")
endif()
