korv_test(real_mail_tests real_mail_test.cpp)
if(TARGET korv32)
  add_dependencies(real_mail_tests korv32)
endif()
