// SPDX-License-Identifier: MIT
// TNEF, the container Outlook sends as winmail.dat (application/ms-tnef): a
// signature, then attributes one after the other (level, id, length, data,
// a 16-bit sum of the data), some of which hold lists of MAPI properties.
// The reader walks the attributes of one stream and hands each attachment
// over as it ends; it trusts no length the stream gives: every value must
// lie inside the stream, nothing is allocated by a declared length, and a
// value the program keeps in memory (a name, a subject) is read only when
// short. The data itself stays in the source and is copied range by range.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/byte_source.h"
#include "platform/output.h"

namespace korv {

inline constexpr uint32_t kTnefSignature = 0x223E9F78;
// Messages inside messages are read this deep at most: each level is read
// again by the one above it.
inline constexpr unsigned kTnefDepthLimit = 4;

struct TnefRange {
  uint64_t offset = 0;
  uint64_t length = 0;
};

struct TnefAttachment {
  // Names in UTF-8, each as the stream gives it (cleaned by the caller).
  std::string longName;  // the full name Outlook keeps
  std::string title;     // the short (8.3) title
  std::string fileName;  // the short name among the properties
  std::string displayName;
  std::string mimeTag;
  std::optional<TnefRange> data;  // none: nothing to write (a link, say)
  // The data is a message of its own, itself a TNEF stream.
  bool embedded = false;
  std::optional<int64_t> modified;  // seconds since 1970, UTC
  // A checksum did not fit, or the stream was cut or ran beyond its end
  // inside this attachment: its data may be wrong or short.
  bool damaged = false;
  // 1 for the first attachment of the stream.
  unsigned number = 0;

  // The name to save it under: the long name before the title; empty when
  // the stream gives none.
  const std::string& Name() const;
};

// A string or binary body of the message, and how it is written.
struct TnefBody {
  TnefRange range;
  bool utf16 = false;  // text in UTF-16LE (else in the stream's code page)
};

struct TnefMessage {
  std::string subject;
  std::string sender;
  std::optional<int64_t> sent;  // seconds since 1970, UTC
  std::optional<TnefBody> text;
  std::optional<TnefBody> html;
  std::optional<TnefRange> rtf;  // compressed RTF
  // The stream's code page for 8-bit strings, as a charset name.
  std::string charset = "windows-1252";
  unsigned attachments = 0;  // handed over
  // Why the stream is not whole (the first fault met); empty when it is.
  std::string damage;
};

// Called with each attachment once its attributes are read; false stops
// the walk.
using TnefVisit = std::function<bool(const TnefAttachment&)>;

// Whether the attachment is an Internet message attached as a file.
bool TnefMailAttachment(const TnefAttachment& a);

// The name an attachment is saved under: the first of its names that is a
// usable file name once cleaned (so "../x" gives "x", ".." the next one),
// else one made up; a message, embedded or attached, as NAME.eml.
std::string TnefSaveName(const TnefAttachment& a);

// Whether `name` is one Outlook gives a TNEF container: winmail.dat, win.dat.
bool IsTnefName(const std::string& name);

// Whether the source holds a TNEF signature at `at`.
bool StartsTnef(ByteSource& source, uint64_t at = 0);

// Walks the TNEF stream at `stream` of the source. False, with `why`, when
// it is no TNEF stream at all; a stream that is damaged further on is read
// as far as it goes, its attachments handed over (the one the damage is in
// marked damaged), and the fault said in `message.damage`.
bool ReadTnef(ByteSource& source, TnefRange stream, TnefMessage& message, const TnefVisit& visit,
              std::string& why);

// Copies the bytes of `range` into `out`. False on a read or write failure.
bool CopyTnefRange(ByteSource& source, TnefRange range, Output& out);

// Text of the stream (8-bit in `charset`, or UTF-16LE) into `out` as UTF-8.
bool CopyTnefText(ByteSource& source, const TnefBody& body, const std::string& charset,
                  Output& out);

// Decompresses the compressed RTF at `range` into `out`, checking its CRC.
// False, with `why` for a fault of the data, when it is damaged or can't be
// read or written.
bool WriteTnefRtf(ByteSource& source, TnefRange range, Output& out, std::string& why);

// The message embedded at `stream` (a TNEF stream of its own) into `out` as
// an Internet message. `damaged` is set when its stream, or one inside it,
// is damaged. False on a read or write failure.
bool WriteTnefMessage(ByteSource& source, TnefRange stream, Output& out, bool& damaged);

}  // namespace korv
