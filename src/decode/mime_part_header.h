// SPDX-License-Identifier: MIT
// The header block of one MIME part, as far as decoding needs it: how its
// body is encoded, what it is called, and its message/partial numbers.
// Continuation lines are joined to their field before the field is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "decode/mime_params.h"

namespace korv {

class MimePartHeader {
 public:
  // A "Name: body" line, the first line of a header field.
  static bool IsFieldLine(std::string_view line);
  // A line that continues the field before it (opens with a blank, holds more).
  static bool IsContinuation(std::string_view line);

  void Clear();
  // The field line `line` starts a field; a field still being collected ends.
  void AddField(std::string_view line);
  void AddContinuation(std::string_view line);
  // Reads the field being collected; call when the block or the field ends.
  void EndField();

  bool IsBase64() const { return encoding_ == "base64"; }
  bool IsQuotedPrintable() const { return encoding_ == "quoted-printable"; }
  // "x-uuencode", "x-uue" and their kin: the body is UU data.
  bool IsUuencode() const;
  // The body is sent as it is: "7bit", "8bit", "binary", or no encoding said.
  bool IsUnencoded() const;
  // Of those, "binary": bytes rather than lines of text.
  bool IsBinaryBody() const { return encoding_ == "binary"; }
  // Marked "Content-Disposition: attachment".
  bool IsMarkedAttachment() const { return disposition_.value == "attachment"; }
  // A multipart/* or message/* part: its body holds further parts or a
  // message, never a file of its own.
  bool IsContainer() const;
  // The type says the body is BinHex (application/mac-binhex40 and kin).
  bool IsBinHexType() const;
  // The boundary of a multipart body; empty for any other part.
  std::string Boundary() const;
  // The name the part gives its body (Content-Disposition "filename" before
  // Content-Type "name", decoded to UTF-8), not yet made safe; nothing when
  // it gives none.
  std::optional<std::string> Name() const;
  // A body without a name is still an attachment: its type is not text (a
  // text body is the message itself), or it is marked as an attachment.
  bool IsUnnamedAttachment() const;
  const std::string& Type() const { return type_.value; }
  // The Subject field, unfolded; empty when the block has none.
  const std::string& Subject() const { return subject_; }
  // The Content-MD5 field (the Base64 of the body's MD5 digest), blanks
  // trimmed; empty when the block has none.
  const std::string& ContentMd5() const { return md5_; }

  // The id, number and total of a message/partial part, when its header names
  // an id and a number and either a number above 1 or a total.
  bool PartialParams(std::string& id, uint32_t& number, uint32_t& total) const;

 private:
  enum class Field { None, Type, Disposition, Encoding, Subject, Md5 };

  // Clear() resets each of these.
  Field collecting_ = Field::None;
  std::string body_;  // the unfolded body of the field being collected
  bool haveType_ = false, haveDisposition_ = false, haveEncoding_ = false;
  MimeFieldValue type_, disposition_;
  std::string encoding_;  // the transfer encoding, lower case
  std::string subject_;
  bool haveSubject_ = false;
  std::string md5_;
};

// "attachment" with the extension of the MIME type `type` (lower case):
// "attachment.gif" for image/gif, "attachment.bin" for a type we don't know.
std::string GeneratedName(std::string_view type);

}  // namespace korv
