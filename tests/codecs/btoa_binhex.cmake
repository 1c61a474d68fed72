# SPDX-License-Identifier: MIT
korv_test(btoa_binhex_tests
  btoa_test.cpp
  binhex_test.cpp
)
