# SPDX-License-Identifier: MIT
korv_test(formats_tests
  yenc_test.cpp
  quoted_printable_test.cpp
  format_table_test.cpp
)
