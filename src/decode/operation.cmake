# SPDX-License-Identifier: MIT
target_sources(korvcore PRIVATE
  decode_operation.cpp
  filename_dialog.cpp
  multipart.cpp
  output_conflicts.cpp
  split_posts.cpp
  yenc_sets.cpp)
