// SPDX-License-Identifier: MIT
// The articles of a BinHex file posted in parts, found wherever the run can
// reach them: in the input being read, at the start of the other listed
// files, among the articles of a file that held an earlier piece.
#pragma once

#include <vector>

#include "decode/binhex_pieces.h"
#include "decode/decode_context.h"

namespace korv {

class PartIndex;

// The pieces of the split post whose first article is at hand (the input is
// at its data), in part order up to the first one found nowhere: in this
// input, at the start of the other listed files, or among the articles of a
// file that held an earlier piece. Each piece after the first is noted as
// taken by the section's target, so that it is not joined again when the
// run meets it.
std::vector<TextPiece> GatherBinHexPieces(DecodeContext& ctx, PartIndex& index);

}  // namespace korv
