# SPDX-License-Identifier: MIT
korv_test(files_to_open_tests files_to_open_test.cpp)
