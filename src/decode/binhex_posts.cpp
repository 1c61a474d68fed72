// SPDX-License-Identifier: MIT
#include "decode/binhex_posts.h"

#include <algorithm>
#include <string>

#include "decode/multipart.h"

namespace korv {

namespace {

// A piece's lines are read with a small buffer: only the line ends matter.
constexpr std::size_t kScanBuffer = 16 * 1024;

// Where part `number` of the set is read, not taken by any target yet.
bool FindPiece(DecodeContext& ctx, PartIndex& index, uint32_t number,
               const std::vector<TextPiece>& found, TextPiece& piece) {
  const std::string& id = ctx.section.id;
  // Fills in only the path and begin; GatherBinHexPieces works out the end. An article some target
  // already holds is passed over, so when a part number turns up twice the next free copy is used.
  auto within = [&](const std::string& path) {
    if (path.empty()) return false;
    const std::vector<std::size_t> parts = index.WithinParts(ctx, path, id, number);
    const std::vector<PartIndex::Entry>& all = index.Within(ctx, path);
    for (const std::size_t at : parts) {
      if (ctx.joins.targets.Holding({path, all[at].dataPosition}) >= 0) continue;
      piece.path = path;
      piece.begin = all[at].dataPosition;
      return true;
    }
    return false;
  };
  if (within(ctx.input->Path())) return true;
  if (ctx.options.Files) {
    // The index returned counts in options.Files, so it serves for both the entry and its path.
    const std::size_t i = index.NextCandidate(ctx, id, number, 0);
    if (i != PartIndex::kNone) {
      if (const PartIndex::Entry* e = index.Get(ctx, i)) {
        piece.path = (*ctx.options.Files)[i];
        piece.begin = e->dataPosition;
        return true;
      }
    }
  }
  // The input was searched first, so it starts out as looked at; a file that gave several pieces
  // is searched once.
  std::vector<std::string> looked{ctx.input->Path()};
  for (const TextPiece& p : found) {
    if (std::find(looked.begin(), looked.end(), p.path) != looked.end()) continue;
    looked.push_back(p.path);
    if (within(p.path)) return true;
  }
  return false;
}

}  // namespace

std::vector<TextPiece> GatherBinHexPieces(DecodeContext& ctx, PartIndex& index) {
  TextInput& input = *ctx.input;
  std::vector<TextPiece> pieces;
  pieces.push_back({input.Path(), input.Tell(), BinHexPieceEnd(input, ctx.host)});
  const int t = ctx.section.target;
  if (t < 0 || static_cast<std::size_t>(t) >= ctx.joins.targets.size()) return pieces;
  SectionEntry& target = ctx.joins.targets[static_cast<std::size_t>(t)];
  TextInput scratch(kScanBuffer);
  // Stops at the first gap, since data after it would not join on: with parts 1, 2 and 4 of 5 at
  // hand, only 1 and 2 are returned.
  for (uint32_t n = 2; n <= ctx.section.total && !ctx.run.skipRequested; ++n) {
    TextPiece piece;
    if (!FindPiece(ctx, index, n, pieces, piece)) break;
    if (piece.path == input.Path()) {
      // BinHexPieceEnd puts the input back at piece.begin, not at the first piece, so the place is
      // kept here.
      const uint64_t here = input.Tell();
      input.Seek(piece.begin);
      piece.end = BinHexPieceEnd(input, ctx.host);
      input.Seek(here);
    } else {
      // A file that can't be opened ends the set before its piece is noted as taken.
      if (scratch.Open(piece.path) != FileCause::None) break;
      scratch.Seek(piece.begin);
      piece.end = BinHexPieceEnd(scratch, ctx.host);
      scratch.Close();
    }
    // The same path and position that FindPiece looks up with Holding; noted before the move below
    // empties the piece.
    ctx.joins.targets.NoteSource(t, {piece.path, piece.begin});
    target.Joined.Add(n);
    target.LastPart = n;
    pieces.push_back(std::move(piece));
  }
  return pieces;
}

}  // namespace korv
