// SPDX-License-Identifier: MIT
// The MIME multipart envelope written around every encoded body: the message
// header, one header block per part and the closing boundary.
#pragma once

#include <string>
#include <string_view>

#include "codecs/code_format.h"
#include "platform/clock.h"
#include "platform/output.h"
#include "platform/random.h"

namespace korv {

// The boundary text without its "qz" prefix: the local time as 14 digits
// followed by a number made from four values of the generator.
std::string MakeBoundary(Random& random, const Clock& clock);

// The addressing of a message that is sent as it stands (sendmail -t):
// empty fields are left out. Each holds no line break (the command line
// refuses one).
struct MailHeaders {
  std::string to, cc, subject, from;
  bool Empty() const { return to.empty() && cc.empty() && subject.empty() && from.empty(); }
};

// The From, To, Cc and Subject lines of `mail` (a subject beyond ASCII as
// UTF-8 encoded words), "MIME-Version: 1.0", the content-type line naming
// the boundary, an empty line.
bool WriteMimeHeader(Output& output, std::string_view boundary, const MailHeaders& mail = {});
// The boundary line and the content lines of one part for `format`, ending
// with the empty line after which the body goes. An ASCII name goes inside
// double quotes, its '"' and '\' escaped with a backslash (QuotedName); any
// other goes as UTF-8 encoded words in the type's name and as RFC 2231
// sections in the disposition's filename.
bool WritePartHeaders(Output& output, std::string_view boundary, std::string_view name,
                      CodeFormat format);
// The last boundary line, "--qz<boundary>--".
// `name` as the text between the quotes of a MIME parameter: '"' and '\'
// get a backslash before them, so that the name reads back whole and can't
// end the parameter early.
std::string QuotedName(std::string_view name);
bool WriteClosingBoundary(Output& output, std::string_view boundary);

}  // namespace korv
