// SPDX-License-Identifier: MIT
// The value and parameters of a MIME header field ("image/gif; name=a.gif"),
// read the way MIME writes them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korv {

struct MimeParam {
  std::string name;   // lower case, with any "*" section marks ("filename*0*")
  std::string value;  // unquoted, escapes resolved, nothing else decoded
};

struct MimeFieldValue {
  std::string value;  // the leading token in lower case: "image/gif", "base64", "attachment"
  std::vector<MimeParam> params;
};

// Parses a field body. A quoted value ends at its closing quote (a backslash
// escapes a quote or a backslash); an unquoted one at ";", "," or white space.
// Text that is no "attribute=value" between parameters is passed over.
MimeFieldValue ParseMimeField(std::string_view body);

// The value of parameter `name` (lower case) in UTF-8: the extended forms
// ("name*=charset'lang'%XX", sections "name*0*=", "name*1=", ...) win over a
// plain "name=", whose encoded words are decoded. Bytes in no known character
// set are kept as they are. Nothing when the parameter is absent.
std::optional<std::string> ParamValue(const MimeFieldValue& field, std::string_view name);

}  // namespace korv
