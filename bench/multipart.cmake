# SPDX-License-Identifier: MIT
# Joining a long message/partial message whose part files are listed shuffled.
find_package(benchmark QUIET)
if(benchmark_FOUND)
  add_executable(korv_multipart_bench multipart_bench.cpp)
  target_link_libraries(korv_multipart_bench PRIVATE korvcore benchmark::benchmark)
endif()
