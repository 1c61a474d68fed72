target_sources(korvcore PRIVATE section_survey.cpp)
