// SPDX-License-Identifier: MIT
// Line-end checking and the Unix/Mac to PC text converter.
//
// Our text reader takes LF like CR LF, so only a file whose first line end is
// a lone CR (Mac form) is offered for conversion. The converter itself turns
// every LF and every lone CR into CR LF and copies all other bytes unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/allocator.h"
#include "host/filename_prompt.h"
#include "host/message.h"
#include "platform/binary_input.h"
#include "platform/output.h"

namespace korv {

inline constexpr const char* kConvertCaption = "Convert Text Format (Unix/Mac -->> PC)";
inline constexpr const char* kConvertExplanation =
    "The selected file has old Mac line ends (a CR alone). PC (CR LF) and Unix (LF) text "
    "is read as it is, but a Mac text file must be converted to PC format before it can be "
    "decoded, or the decoded files will be wrong.";
inline constexpr const char* kConvertRenameHint =
    "If desired, rename the output filename in the (To:) field.";

// True when the file's first line end is a lone CR. A file that can't be
// opened answers false; the decode that follows reports it.
bool NeedsConversion(const std::string& path);

// NeedsConversion for every path of a list, in one byte each. A long list is
// read by a few threads at once: the answers do not depend on the order.
std::vector<uint8_t> NeedConversion(const std::vector<std::string>& paths);

// Sizes of one conversion's working storage.
inline constexpr std::size_t kConvertReadBlock = 2048;
inline constexpr std::size_t kConvertOutBuffer = 3072;

// Converts one read block (which never ends with a CR: the caller holds that
// back as `pendingCr` for the next block) and writes it through `outBuffer`
// (kConvertOutBuffer bytes). False when a write failed.
bool ConvertLineEnds(Output& out, const char* block, std::size_t length, bool pendingCr,
                     char* outBuffer);

// Where the converter's bar goes, and whether the user wants it stopped.
class ConvertProgress {
 public:
  virtual ~ConvertProgress() = default;
  virtual void SetProgress(int position, int range) = 0;
  // A stop was asked for (a stop signal): the conversion ends at the next
  // block, like one that failed, and its copy is removed.
  virtual bool StopRequested() const { return false; }
};

// What the conversion dialog lends the model while "&OK - Convert it now!" runs.
struct ConvertServices {
  MessageHost& messages;
  FilenamePrompter& filenames;
  ConvertProgress* progress = nullptr;
};

enum class ConvertResult {
  StayOpen,  // a message was shown; the dialog stays up
  Ok,        // close with OK
  Cancel,    // close with Cancel
};

// The logic of the "Convert Text Format (Unix/Mac -->> PC)" dialog. One model
// serves a whole validation run; the caller sets both paths before each showing.
class ConvertTextModel {
 public:
  static constexpr int kProgressRange = 29;

  explicit ConvertTextModel(Allocator& alloc = DefaultAllocator()) : alloc_(alloc) {}

  void SetPaths(std::string from, std::string to);
  const std::string& FromPath() const { return from_; }
  const std::string& ToPath() const { return to_; }
  // The "To:" field was edited: taken over at once, the bar goes back to 0.
  void SetToPath(std::string to);
  int Position() const { return position_; }
  // The last ConvertFile wrote ToPath completely. A conversion whose input
  // could not be opened closes with OK too, but leaves this false.
  bool Converted() const { return converted_; }

  // "&OK - Convert it now!".
  ConvertResult ConvertFile(const ConvertServices& services);
  // Converts into `out`, a file the caller has created for the purpose (a
  // private temporary copy): no name is settled or asked for, and ToPath
  // becomes its path. A copy that fails is removed.
  ConvertResult ConvertInto(const ConvertServices& services, FileOutput& out);

 private:
  // What a conversion reads with: its two buffers and the opened input.
  struct CopySource {
    Buffer block;
    Buffer outBuffer;
    BinaryInput in;
  };
  // Fills `src`; the result to end with, after its message, when the
  // buffers or the input could not be had.
  std::optional<ConvertResult> OpenSource(MessageHost& messages, CopySource& src);
  ConvertResult Copy(const ConvertServices& services, BinaryInput& in, FileOutput& out,
                     bool created, char* block, char* outBuffer);
  void SetBar(const ConvertServices& services, int position);

  Allocator& alloc_;
  std::string from_;
  std::string to_;
  int position_ = 0;
  bool converted_ = false;
};

}  // namespace korv
