// SPDX-License-Identifier: MIT
// Gives a whole set of parts its final name once it is checked (no part
// found wrong, its Content-MD5 digest, a yEnc file's CRC-32), and at the
// end of a run says in one message what did not come together. What the
// sets hold is the join ledger's; the naming is the output stage's.
#pragma once

#include <string>

#include "decode/body_reader.h"
#include "decode/decode_context.h"
#include "decode/output_stage.h"

namespace korv {

class SetPlacement {
 public:
  SetPlacement(DecodeContext& ctx, OutputStage& stage) : ctx_(ctx), stage_(stage) {}

  // The first part of a set, decoded whole into `out`, kept as NAME.partial
  // for the parts after it; false when nothing could be kept (said).
  bool StartSet(FileOutput& out, const std::string& path, TargetNaming& naming,
                const BodyResult& body);
  // The part at hand is in its set's file: a part whose data fails its
  // check, or that its decoder found wrong, spoils the set (counted once
  // the set is whole); the set is named once it is.
  void PartJoined(const BodyResult& body);
  // A yEnc part joined by its offset reached `path` (`newFile`: the first
  // part, or one sent elsewhere, kept where the output stage put it).
  void YencPartWritten(const std::string& yencName, const std::string& path, bool newFile,
                       const BodyResult& body);
  // The message/partial set (or split post) `target`, once all its parts
  // are in: checked against the digest its first part gives, and named.
  void PlaceIfWhole(int target);
  // A yEnc file whose parts all arrived, checked against the CRC-32 a part
  // gives for the whole (each part's own CRC can't tell a part written at
  // the wrong place), and named.
  void PlaceYenc(YencSet& set);
  // Whether the file at `path` has the MD5 digest a Content-MD5 value gives
  // (always, when there is none or it is no digest); says so when it has not.
  bool ContentMd5Fits(const std::string& path, const std::string& md5);
  // The end of the run: a set joined from everything takes its name, and
  // every set that did not come together is named.
  void ReportIncomplete();

 private:
  DecodeContext& ctx_;
  OutputStage& stage_;
};

}  // namespace korv
