// SPDX-License-Identifier: MIT
#include "app/run_summary.h"

namespace korv {

namespace {

// Turns the outcome of a decode into titled groups of paths. MakeRunSummary puts the written files
// first, then walks kGroups in table order, collects the paths that belong to each row and drops
// rows that stay empty. WantsSummary decides from the outcome whether such a summary is worth
// showing.
struct GroupOf {
  InputResult result;
  const char* title;
};

// The order the user reads them in: what went well, then what needs a look.
constexpr GroupOf kGroups[] = {
    {InputResult::NoAttachment, "Inputs without attachments"},
    {InputResult::Skipped, "Skipped"},
    {InputResult::Incomplete, "Incomplete"},
    {InputResult::Partial, "Kept as .partial"},
    {InputResult::Failed, "Failed"},
    {InputResult::Aborted, "Aborted"},
    {InputResult::NotReached, "Not decoded (the run was aborted)"},
};

std::string Titled(const char* title, std::size_t n) {
  return std::string(title) + " (" + std::to_string(n) + ")";
}

}  // namespace

RunSummary MakeRunSummary(const FileList& inputs, const std::vector<InputResult>& results,
                          const OutputList& written, const DecodeOutcome& outcome,
                          const std::string& folder) {
  RunSummary summary;
  summary.folder = folder;
  if (!written.empty()) summary.groups.push_back({Titled("Written", written.size()), written});
  for (const GroupOf& g : kGroups) {
    SummaryGroup group;
    if (g.result == InputResult::Partial) {
      // The .partial files themselves: that is what the user looks for.
      group.paths = outcome.partialPaths;
    } else {
      // The shorter list ends the loop: with 3 inputs and 2 results, the third input appears in no
      // group.
      for (std::size_t i = 0; i < inputs.size() && i < results.size(); ++i)
        if (results[i] == g.result) group.paths.push_back(inputs[i]);
    }
    if (group.paths.empty()) continue;
    // The count needs the finished list: two failed inputs give "Failed (2)".
    group.title = Titled(g.title, group.paths.size());
    summary.groups.push_back(std::move(group));
  }
  return summary;
}

bool WantsSummary(std::size_t inputCount, const DecodeOutcome& outcome) {
  return inputCount > 1 && (outcome.noAttachment || outcome.skipped || outcome.incomplete ||
                            outcome.partial || outcome.failed || outcome.aborted);
}

}  // namespace korv
