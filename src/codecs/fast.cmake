# The fast Base64, UU and XX decoders and their kernels.
target_sources(korvcore PRIVATE fast_decoders.cpp)
