# SPDX-License-Identifier: MIT
# Encoded data as real mail carries it (white space, blank lines, short parts).
korv_test(real_mail_data_tests real_mail_data_test.cpp)
