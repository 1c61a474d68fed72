// SPDX-License-Identifier: MIT
// The end-of-run summary of a decode over several inputs: what was written,
// and every input that was not decoded whole, grouped by what happened.
#pragma once

#include <string>
#include <vector>

#include "decode/decode_options.h"
#include "decode/decode_outcome.h"

namespace korv {

struct SummaryGroup {
  std::string title;               // "Written (3)"
  std::vector<std::string> paths;  // outputs for "Written", inputs otherwise
};

struct RunSummary {
  std::vector<SummaryGroup> groups;  // only groups with entries, in a fixed order
  std::string folder;                // where the outputs went (may be empty)
};

// From the run's typed outcome: `inputs` are the listed files, `results` what
// became of each (same order), `written` the files written whole.
RunSummary MakeRunSummary(const FileList& inputs, const std::vector<InputResult>& results,
                          const OutputList& written, const DecodeOutcome& outcome,
                          const std::string& folder);

// A summary is shown instead of the list of decoded files when a run over
// several inputs left something not written whole.
bool WantsSummary(std::size_t inputCount, const DecodeOutcome& outcome);

}  // namespace korv
