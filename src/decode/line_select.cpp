// SPDX-License-Identifier: MIT
#include "decode/line_select.h"

#include <algorithm>
#include <vector>

#include "codecs/format_table.h"
#include "decode/scan_text.h"

namespace korv {
namespace {

// The five first formats keep the captions their buttons have always had;
// a later row is shown by the name --help gives it.
std::string CaptionOf(const FormatRow& row) {
  // Indexed by the numeric value of `row.format`, so the order here must match the first five
  // CodeFormat values; 5 and up fall through to `helpName`.
  static constexpr std::string_view kFirstCaptions[] = {"MIME", "UUE", "XXE", "BtoA", "Binhex"};
  const auto i = static_cast<std::size_t>(row.format);
  return std::string(i < std::size(kFirstCaptions) ? kFirstCaptions[i] : row.helpName);
}

// Letters are handed out greedily in table order, so an earlier row wins a contested letter, and
// reordering the table can change the keys of later rows.
std::vector<LineSelectFormat> MakeLineSelectFormats() {
  std::vector<LineSelectFormat> formats;
  std::string taken(kLineSelectCommandKeys);
  const auto free = [&taken](char ch) {
    const char lower = LowerAscii(ch);
    return lower >= 'a' && lower <= 'z' && taken.find(lower) == std::string::npos;
  };
  for (const FormatRow& row : FormatTable()) {
    LineSelectFormat f{row.format, CaptionOf(row), 0, std::string::npos};
    const std::string lower = [&] {
      std::string s = f.caption;
      for (char& ch : s) ch = LowerAscii(ch);
      return s;
    }();
    const char wanted = LowerAscii(row.switchLetter);
    std::size_t at = free(wanted) ? lower.find(wanted) : std::string::npos;
    // With no usable switch letter, "Binhex" gets 'i' at index 1 if 'b' is already taken and 'i'
    // is not. When nothing is free, `key` stays 0 and `keyAt` npos.
    for (std::size_t i = 0; at == std::string::npos && i < lower.size(); ++i)
      if (free(lower[i])) at = i;
    if (at != std::string::npos) {
      f.key = lower[at];
      f.keyAt = at;
      taken += f.key;
    }
    formats.push_back(std::move(f));
  }
  return formats;
}

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so a two-byte "é" adds 1.
int Utf8Chars(const std::string& s) {
  int n = 0;
  for (char ch : s) n += (static_cast<unsigned char>(ch) & 0xC0) != 0x80;
  return n;
}

}  // namespace

// The key's mark goes in before its letter and a literal "&" is doubled after itself: "A&B" with
// `keyAt` 2 gives "A&&&B". A `keyAt` of npos matches no index, so nothing is marked.
std::string LineSelectFormat::MnemonicCaption() const {
  std::string text;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    if (i == keyAt) text += '&';
    text += caption[i];
    if (caption[i] == '&') text += '&';
  }
  return text;
}

// Built on the first call and not changed afterwards, so the span stays valid for later callers.
std::span<const LineSelectFormat> LineSelectFormats() {
  static const std::vector<LineSelectFormat> formats = MakeLineSelectFormats();
  return formats;
}

LineSelectModel::LineSelectModel(TextInput& input, MessageHost& messages, std::string name,
                                 CodeFormat format, JoinMode join, long joinCount,
                                 int lineSelection, bool continueAll)
    : input_(input),
      messages_(messages),
      name_(std::move(name)),
      formatChoice_(static_cast<int>(format)),
      join_(join),
      joinCount_(joinCount),
      lineSelection_(lineSelection),
      continueAll_(continueAll) {}

bool LineSelectModel::Start() {
  // The first page starts where the input is now (its start when a file is
  // first scanned), so that paging back and accepting return to that line.
  pageStarts_.assign(1, input_.Tell());
  pageTop_ = 0;
  FillPage();
  Select(lineSelection_);
  return true;
}

// Leaves the input just past the last line shown, which is where NextPage() takes the next page's
// start from.
void LineSelectModel::FillPage() {
  lines_.clear();
  maxWidth_ = 0;
  std::string line;
  while (static_cast<int>(lines_.size()) < kPageLines && input_.ReadLine(line, kMaxShownLine)) {
    maxWidth_ = std::max(maxWidth_, Utf8Chars(line));
    lines_.push_back(line);
  }
}

void LineSelectModel::Select(int index) {
  selected_ = index >= 0 && index < static_cast<int>(lines_.size()) ? index : -1;
  UpdateLineNumber();
}

// Zero-based across pages: index 2 on the second page gives 2 + 50 = 52, shown as 53.
void LineSelectModel::UpdateLineNumber() { lineSelection_ = selected_ + pageTop_; }

std::string LineSelectModel::LineNumberText() const { return std::to_string(lineSelection_ + 1); }

void LineSelectModel::SetFormatChoice(int choice) {
  if (IsValidCodeFormat(choice)) formatChoice_ = choice;
}

void LineSelectModel::NextPage() {
  const uint64_t p = input_.Tell();
  // Reading one line tells whether any input is left, so a last page of exactly 50 lines is not
  // followed by an empty one. The seek back then undoes the probe.
  std::string probe;
  if (!input_.ReadLine(probe, 1)) return;  // the last page is shown
  input_.Seek(p);
  pageStarts_.push_back(p);
  pageTop_ = kPageLines * static_cast<int>(pageStarts_.size() - 1);
  FillPage();
  Select(0);
}

// Selects the bottom line, so moving up through the text carries on from the page just left.
void LineSelectModel::PreviousPage() {
  if (pageStarts_.size() < 2) return;
  pageStarts_.pop_back();
  input_.Seek(pageStarts_.back());
  pageTop_ = kPageLines * static_cast<int>(pageStarts_.size() - 1);
  FillPage();
  Select(static_cast<int>(lines_.size()) - 1);
}

// The name is checked before the input is moved, so after a false return paging continues from the
// same position.
bool LineSelectModel::Accept() {
  if (name_.empty() && !JoinTargetNamed()) {
    messages_.ShowMessage(
        {"You must select a filename to save to.", "Missing Filename", Buttons::Ok, Icon::Warning});
    return false;
  }
  // Leave the input at the chosen line, where the decoder starts.
  input_.Seek(pageStarts_.empty() ? 0 : pageStarts_.back());
  std::string skipped;
  // Reading `selected_` lines from the page's start stops in front of the chosen one: index 3
  // skips three. With no selection (-1) the input stays at the top of the page.
  for (int i = 0; i < selected_; ++i) {
    if (!input_.ReadLine(skipped, 1)) break;
  }
  return true;
}

bool LineSelectModel::ContinueAllPressed() {
  continueAll_ = true;
  return Accept();
}

// Drops the pages but does not move the input, which stays where paging left it.
void LineSelectModel::Cancel() {
  pageStarts_.clear();
  lines_.clear();
  selected_ = -1;
}

}  // namespace korv
