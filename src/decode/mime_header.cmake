# SPDX-License-Identifier: MIT
target_sources(korvcore PRIVATE mime_part_header.cpp mime_params.cpp encoded_words.cpp
                                mime_charset.cpp)
