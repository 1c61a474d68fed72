target_sources(korvcore PRIVATE btoa.cpp)
