# SPDX-License-Identifier: MIT
korv_test(real_mail_tests real_mail_test.cpp)
if(TARGET korv32)
  add_dependencies(real_mail_tests korv32)
endif()
korv_test(mime_header_tests mime_params_test.cpp)
