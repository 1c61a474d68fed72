target_sources(korvcore PRIVATE base64.cpp)
