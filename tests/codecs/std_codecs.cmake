# SPDX-License-Identifier: MIT
korv_test(std_codecs_tests
  decode_tables_test.cpp
  base64_test.cpp
  uuxx_test.cpp
)
