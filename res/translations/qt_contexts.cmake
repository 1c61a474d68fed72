# SPDX-License-Identifier: MIT
# cmake -DIN=LANG.po -DOUT=FILE -P qt_contexts.cmake: writes the catalogue in
# the form Qt's lconvert takes contexts from ("X-Qt-Contexts: true" in the
# header, and each msgctxt ending in "|", before an empty comment).
file(READ "${IN}" text)
string(REGEX REPLACE "\nmsgctxt \"([^\"\n]*)\"" "\nmsgctxt \"\\1|\"" text "${text}")
string(REPLACE "\"Language: " "\"X-Qt-Contexts: true\\n\"\n\"Language: " text "${text}")
file(WRITE "${OUT}" "${text}")
