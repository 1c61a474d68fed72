# SPDX-License-Identifier: MIT
korv_test(scanner_tests scanner_test.cpp detect_contents_test.cpp safe_name_test.cpp
          line_select_test.cpp)
