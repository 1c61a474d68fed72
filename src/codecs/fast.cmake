# SPDX-License-Identifier: MIT
# The fast Base64, UU and XX decoders and their line kernels.
target_sources(korvcore PRIVATE fast_decoders.cpp group_kernels.cpp)
