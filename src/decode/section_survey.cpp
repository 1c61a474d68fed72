// SPDX-License-Identifier: MIT
#include "decode/section_survey.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "decode/decode_context.h"
#include "decode/input_failure.h"
#include "decode/part_numbers.h"
#include "decode/scanner.h"
#include "decode/yenc_sets.h"
#include "platform/files.h"

namespace korv {

namespace {

// Names are never asked for while surveying.
class NoPrompts : public FilenamePrompter {
 public:
  FilenameAnswer AskFilename(const FilenameRequest& request) override {
    return {FilenameResult::Cancel, request.directory, request.name};
  }
};

}  // namespace

bool SurveyedSection::Complete() const { return total > 0 && MissingCount() == 0; }

std::vector<uint32_t> SurveyedSection::Missing(std::size_t most) const {
  return FindMissingParts(parts, total, most).first;
}

uint64_t SurveyedSection::MissingCount() const { return FindMissingParts(parts, total, 0).count; }

std::vector<SurveyedSection> SurveySections(const DecodeOptions& options, OperationUi& ui) {
  DecodeOptions scan = options;
  if (scan.Detect == DetectMode::Manual) scan.Detect = DetectMode::ByHeader;
  NoPrompts prompts;
  DecodeContext ctx(scan, ui, prompts, nullptr);
  std::vector<SurveyedSection> found;
  // yEnc parts of one file are one entry; without a total, their byte
  // ranges tell whether the file is whole.
  YencSets yenc;
  if (!options.Files) return found;
  const FileList& files = *options.Files;
  std::optional<uint64_t> largest;  // of the files, once a place needs it
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::string& path = files[i];
    const FileList* sources = options.SourceNames;
    const std::string& shown = sources && i < sources->size() ? (*sources)[i] : path;
    if (ctx.run.abortRequested) break;
    auto input = std::make_unique<TextInput>(ctx.textBufferSize);
    if (const FileCause cause = input->Open(path); cause != FileCause::None) {
      ShowInputFailure(ui, path, cause);
      continue;
    }
    ctx.input = std::move(input);
    ctx.inputTitle = NamePart(shown);
    ctx.inputDirectory = DirectoryPart(shown);
    ctx.scanCount = 0;
    ctx.run.skipRequested = false;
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
      if (ctx.section.format == CodeFormat::Yenc && ofSet && options.Join == JoinMode::AutoJoin) {
        const std::string key = "yEnc " + std::to_string(s.yenc.size) + " " + s.name;
        auto it = std::find_if(found.begin(), found.end(),
                               [&](const SurveyedSection& e) { return e.id == key; });
        if (it == found.end()) {
          found.push_back({CodeFormat::Yenc, s.name, key, s.yenc.total, {}});
          it = found.end() - 1;
        }
        if (!placed) continue;
        auto at = std::lower_bound(it->parts.begin(), it->parts.end(), s.yenc.part);
        if (at == it->parts.end() || *at != s.yenc.part) it->parts.insert(at, s.yenc.part);
        YencSet* set = yenc.Find(s.name, s.yenc);
        if (!set) set = &yenc.Add(s.name, s.yenc, key);
        YencSets::NoteWritten(*set, s.yenc, s.yenc.end - s.yenc.begin + 1);
        continue;
      }
      const bool partial =
          kind == SectionKind::Multipart && !s.id.empty() && options.Join != JoinMode::NoJoin;
      if (!partial) {
        found.push_back({ctx.section.format, s.name, "", 1, {1}});
        continue;
      }
      auto it = std::find_if(found.begin(), found.end(),
                             [&](const SurveyedSection& e) { return e.id == s.id; });
      if (it == found.end()) {
        found.push_back({ctx.section.format, s.name, s.id, s.total, {}});
        it = found.end() - 1;
      }
      if (it->name.empty()) it->name = s.name;
      if (s.total > it->total) it->total = s.total;
      // The first part decides the format of the whole file.
      if (s.number == 1) it->format = ctx.section.format;
      auto at = std::lower_bound(it->parts.begin(), it->parts.end(), s.number);
      if (at == it->parts.end() || *at != s.number) it->parts.insert(at, s.number);
    }
    ctx.input.reset();
  }
  for (const YencSet* set : yenc.Complete()) {
    for (SurveyedSection& e : found)
      if (e.id == set->outputPath && e.total == 0 && !e.parts.empty()) e.total = e.parts.back();
  }
  return found;
}

}  // namespace korv
