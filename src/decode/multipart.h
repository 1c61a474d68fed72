// Join targets of one operation: MIME message/partial parts appended in part
// order, found across the listed files when they are out of order.
#pragma once

#include <cstdint>
#include <string>

#include "decode/decode_context.h"

namespace korv {

enum class MultipartResult : uint8_t { Stop = 0, New = 1, Continue = 2 };

// Lookup form, on ctx.section (name holds the output path). Stop: the part
// that must come first was not found, the rest of this input is not scanned.
// New: a new target was registered (or there is nothing to join). Continue:
// the section continues a target; the path and ctx.options.Format are the
// target's. May move ctx.input to another listed file (ctx.inputSwitched).
[[nodiscard]] MultipartResult ResolveMultipart(DecodeContext& ctx);

// Update form: stores the final output path in the section's target.
void UpdateMultipart(DecodeContext& ctx, const std::string& outputPath);

// Looks through the unmarked listed files for one whose first section is part
// `wanted` of ctx.section.id; on success the input is that file at the start of
// the part's data and ctx.section holds its number and total.
[[nodiscard]] bool SearchPart(DecodeContext& ctx, uint32_t wanted);

}  // namespace korv
