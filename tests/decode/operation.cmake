# SPDX-License-Identifier: MIT
korv_test(operation_tests decode_operation_test.cpp output_conflicts_test.cpp
          filename_dialog_test.cpp multipart_test.cpp detect_modes_test.cpp
          split_posts_test.cpp)
