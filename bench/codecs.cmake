# SPDX-License-Identifier: MIT
# The codec driver and the I/O floor that bench/run_benchmarks.sh times
# against the peer tools, and the kernel micro-benchmarks.
add_executable(korv_codec_bench korv_codec_bench.cpp)
target_link_libraries(korv_codec_bench PRIVATE korvcore)

add_executable(korv_io_floor io_floor.cpp)

find_package(benchmark QUIET)
if(benchmark_FOUND)
  add_executable(korv_kernel_bench kernel_bench.cpp)
  target_link_libraries(korv_kernel_bench PRIVATE korvcore benchmark::benchmark)
endif()
