# SPDX-License-Identifier: MIT
# The inputs of the scale runs (bench/scale_big.sh, bench/scale_many.sh):
# gigabytes of encoded text and thousands of small files, made at run time.
add_executable(korv_scale_gen scale_gen.cpp)
