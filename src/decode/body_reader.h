// SPDX-License-Identifier: MIT
// The body reader of a decode run: where a section's data ends (its end
// line, its boundary, the next message of a mailbox, a split post's last
// data line) and which decoder reads it; and, once it ran, whether the
// data was cut off, broken by a line of text, or ran into the end of a file
// still being written.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "codecs/btoa.h"
#include "codecs/yenc.h"
#include "decode/decode_context.h"
#include "platform/byte_source.h"
#include "platform/output.h"
#include "platform/text_input.h"

namespace korv {

class PartIndex;

// What the decoder of a section found, each as it said it.
struct BodyResult {
  bool endedInsideData = false;  // it met the end of the text first
  bool checkFailed = false;      // the data did not fit its format's check values
  bool damaged = false;          // it found the data wrong (or had no memory) and said so
  bool endedAtText = false;      // its Base64 data was ended by a line of text
  YencEnd yencEnd = {};          // the =yend line's values of the yEnc section decoded last
  BtoaState btoa = {};           // what a btoa part hands on to the next of its join
};

// Where a section's data ended, looked at once its decoder stopped there.
enum class BodyEnd : uint8_t {
  Whole,
  // The input ends inside the data, before its end: a UU or XX body inside
  // its full data lines with no end line, a Base64 part of a multipart body
  // after a full line with no boundary, or a BinHex, btoa or yEnc body its
  // decoder ran out of. The file was cut off (a download cut short, one
  // article of a split post saved alone).
  CutOff,
  // A Base64 body whose data a line of other text ended while lines that
  // look like data follow it: a line damaged on the way stands inside the
  // data, and the file is not whole.
  TextInside,
  // The input grew after it was opened (a file still being written) and the
  // section ran into the end of what it held then, without its end line:
  // what was written since may be more of its data.
  InputGrew,
};

class BodyReader {
 public:
  explicit BodyReader(DecodeContext& ctx) : ctx_(ctx) {}
  // Where the pieces of a BinHex file posted in parts are looked up.
  void UsePartIndex(PartIndex& index) { index_ = &index; }

  // Decodes the section at hand from the input's position into `output`.
  // `btoa`: what the parts before it in its join hand on.
  const BodyResult& Read(Output& output, const BtoaState& btoa);
  // Where the data just read ended (the input is left where it was).
  BodyEnd Ending();

  // A yEnc part of a file posted in pieces, joined by its offset.
  static bool JoinsByOffset(const DecodeContext& ctx);

 private:
  bool RanIntoGrowth();
  bool EndsInsideData();
  bool TextInsideData();
  void CallDecoder(TextInput& input, Output& output);
  void CallFormatDecoder(TextInput& input, Output& output);
  // Base64 opened by a "begin-base64" line, up to its "====" line.
  void DecodeUpToEndLine(TextInput& input, Output& output);
  void DecodeSplitPart(TextInput& input, Output& output);
  void DecodeBinHexPieces(TextInput& input, Output& output);
  // Whether the input's file is a mailbox: asked once a file, not once a part.
  bool InputIsMailbox(TextInput& input);
  // A MIME part's body in a mailbox, decoded so that it ends where the next
  // message starts at the latest; false (nothing done) in any other file.
  bool DecodeUpToNextMessage(TextInput& input, Output& output);
  bool DecodeUpToNextMessage(TextInput& input, const std::function<void(TextInput&)>& decode);
  // A body sent without an encoding, copied up to its boundary.
  void CopyUnencoded(TextInput& input, Output& output);
  // `decode` is given `data` (the input's own bytes, seen through its
  // source and cut short) from the input's position; the input moves on to
  // where the decoder stopped, and a read error there is the input's. The
  // source is not opened again by name: the name may stand for another file
  // by now, or for one that changed since.
  void DecodeWithin(TextInput& input, std::unique_ptr<ByteSource> data,
                    const std::function<void(TextInput&)>& decode);
  // `decode` is given the input's bytes up to `end` alone, from the input's
  // position.
  void DecodeBefore(TextInput& input, uint64_t end, const std::function<void(TextInput&)>& decode);
  // The yEnc section at hand is written as a whole file of its own.
  bool YencWholeFile() const;

  DecodeContext& ctx_;
  PartIndex* index_ = nullptr;
  BodyResult r_;                          // of the section read last
  std::unique_ptr<TextInput> partInput_;  // made by DecodeWithin when first needed
  // Whether the input of that path is a mailbox.
  std::string mailboxCheckedPath_;
  bool inputIsMailbox_ = false;
};

}  // namespace korv
