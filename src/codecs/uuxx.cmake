target_sources(korvcore PRIVATE uuxx.cpp)
