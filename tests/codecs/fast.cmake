# SPDX-License-Identifier: MIT
korv_test(fast_codecs_tests
  fast_decoders_test.cpp
  group_kernels_test.cpp
)
