// SPDX-License-Identifier: MIT
// What a decode would write, found by scanning alone: each section's format,
// name and the message/partial parts present. Nothing is written.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "decode/decode_options.h"
#include "host/operation_ui.h"
#include "platform/byte_source.h"

namespace korv {

struct SurveyedSection {
  CodeFormat format = CodeFormat::MIME;
  std::string name;  // the name from the header (made safe); may be empty
  std::string id;    // message/partial id; empty for a section of its own
  uint32_t total = 1;
  std::vector<uint32_t> parts;  // part numbers found, ascending, no repeats
  // A container's files (a winmail.dat's attachments), by the names they
  // would be saved under.
  std::vector<std::string> inside;
  // A container given as an input of its own: no encoded section, only
  // the files inside.
  bool bare = false;

  // Every part from 1 to total was found.
  bool Complete() const;
  // The first `most` part numbers not found, for a message of known total
  // (a total from the input may be in the billions), and how many are not.
  std::vector<uint32_t> Missing(std::size_t most = 20) const;
  uint64_t MissingCount() const;
};

// Scans every listed file of `options` by its headers (a manual detection
// is taken as by header: nothing is asked). Parts of one message/partial id
// are gathered into one entry, in the order they were first met.
// `open`, when set, opens a listed input (standard input, read once as it
// comes); unset, each is the file itself.
using InputOpener =
    std::function<std::unique_ptr<ByteSource>(const std::string& path, FileCause& cause)>;
std::vector<SurveyedSection> SurveySections(const DecodeOptions& options, OperationUi& ui,
                                            const InputOpener& open = {});

}  // namespace korv
