// SPDX-License-Identifier: MIT
#include "decode/section_survey.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "codecs/format_table.h"
#include "decode/decode_context.h"
#include "decode/input_failure.h"
#include "decode/join_ledger.h"
#include "decode/part_numbers.h"
#include "decode/scanner.h"
#include "decode/tnef.h"
#include "decode/tnef_survey.h"
#include "decode/yenc_sets.h"
#include "platform/files.h"

namespace korv {

namespace {

// Names are never asked for while surveying.
class NoPrompts : public FilenamePrompter {
 public:
  // Answers at once with Cancel and hands back the directory and name it was given, so a scan can
  // run without a user.
  FilenameAnswer AskFilename(const FilenameRequest& request) override {
    return {FilenameResult::Cancel, request.directory, request.name};
  }
};

}  // namespace

// A total of 0 stands for an unknown number of parts, so such an entry is not complete whatever
// parts it holds.
bool SurveyedSection::Complete() const { return total > 0 && MissingCount() == 0; }

std::vector<uint32_t> SurveyedSection::Missing(std::size_t most) const {
  return FindMissingParts(parts, total, most).first;
}

uint64_t SurveyedSection::MissingCount() const { return FindMissingParts(parts, total, 0).count; }

std::vector<SurveyedSection> SurveySections(const DecodeOptions& options, OperationUi& ui,
                                            const InputOpener& open) {
  DecodeOptions scan = options;
  if (scan.Detect == DetectMode::Manual) scan.Detect = DetectMode::ByHeader;
  NoPrompts prompts;
  DecodeContext ctx(scan, ui, prompts, nullptr);
  std::vector<SurveyedSection> found;
  // Sets are recorded in the join ledger, as the decode records them: one
  // row each, filled in from its entry at the end. yEnc parts of one file
  // are one set; without a total, their byte ranges tell whether it is whole.
  JoinLedger& ledger = ctx.joins;
  std::vector<std::pair<std::size_t, std::string>> setRows;  // row, ledger id
  auto row = [&](const std::string& id, const SectionEntry& e) {
    for (const auto& [r, known] : setRows)
      if (known == id) return;
    setRows.emplace_back(found.size(), id);
    found.push_back({e.Format, e.OutputPath, id, e.Total, {}, {}, false});
  };
  if (!options.Files) return found;
  const FileList& files = *options.Files;
  std::optional<uint64_t> largest;  // of the files, once a place needs it
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::string& path = files[i];
    const FileList* sources = options.SourceNames;
    const std::string& shown = sources && i < sources->size() ? (*sources)[i] : path;
    if (ctx.run.abortRequested) break;
    auto input = std::make_unique<TextInput>(ctx.textBufferSize);
    FileCause cause = FileCause::None;
    if (!open) {
      cause = input->Open(path);
    } else if (std::unique_ptr<ByteSource> source = open(path, cause)) {
      input->Attach(std::move(source), path);
    } else if (cause == FileCause::None) {
      cause = FileCause::Generic;
    }
    if (cause != FileCause::None) {
      ShowInputFailure(ui, path, cause);
      continue;
    }
    ctx.input = std::move(input);
    ctx.inputTitle = NamePart(shown);
    ctx.inputDirectory = DirectoryPart(shown);
    ctx.scanCount = 0;
    ctx.run.skipRequested = false;
    if (ByteSource* source = ctx.input->Source(); source && StartsTnef(*source)) {
      // A container on its own: listed with the default format, as part 1 of 1.
      SurveyedSection bare;
      bare.name = ctx.inputTitle;
      bare.parts = {1};
      bare.inside = TnefNames(*source);
      bare.bare = true;
      found.push_back(std::move(bare));
      continue;
    }
    for (;;) {
      ctx.section.Clear();
      const SectionKind kind = FindNextSection(ctx);
      if (kind == SectionKind::None) break;
      const SectionValues& s = ctx.section;
      // A part that names no usable place is not decoded: its set lists it
      // as missing, as the decode reports it.
      const bool ofSet = s.yenc.OfSeveral() || s.yenc.IsPart();
      bool placed = s.yenc.IsPart();
      if (placed && !YencPlaceProblem(s.yenc, ctx.input->Length()).empty()) {
        if (!largest) largest = LargestFile(files);
        placed = YencPlaceProblem(s.yenc, std::max(*largest, ctx.input->Length())).empty();
      }
      if (FormatOf(ctx.section.format).facts.joinsByOffset && ofSet &&
          options.Join == JoinMode::AutoJoin) {
        const std::string key = "yEnc " + std::to_string(s.yenc.size) + " " + s.name;
        row(key, ledger.NoteListedYenc(key, s.name, s.yenc, placed, s.format));
        continue;
      }
      const bool partial =
          kind == SectionKind::Multipart && !s.id.empty() && options.Join != JoinMode::NoJoin;
      if (!partial) {
        found.push_back({ctx.section.format, s.name, "", 1, {1}, TnefNamesOfSection(ctx), false});
        continue;
      }
      row(s.id, ledger.NoteListedPart(s.id, s.number, s.total, s.name, ctx.section.format));
    }
    ctx.input.reset();
  }
  for (const auto& [r, id] : setRows) {
    const SectionEntry& e = ledger.targets[static_cast<std::size_t>(ledger.targets.WithId(id)[0])];
    SurveyedSection& out = found[r];
    out.format = e.Format;
    out.name = e.OutputPath;
    out.total = e.Total;
    out.parts = e.Joined.InOrder();
    std::sort(out.parts.begin(), out.parts.end());
    if (out.total == 0 && !out.parts.empty() && ledger.ListedYencWhole(id))
      out.total = out.parts.back();
  }
  return found;
}

}  // namespace korv
