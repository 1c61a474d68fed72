// SPDX-License-Identifier: MIT
// The names of the files a TNEF container holds, for a list of what a
// decode would write: read from a TNEF input as it stands, or from a
// Base64 or UU section decoded into a private copy that nothing names.
#include "decode/tnef_survey.h"

#include <memory>

#include "codecs/base64.h"
#include "codecs/format_table.h"
#include "codecs/uuxx.h"
#include "decode/tnef.h"
#include "platform/output.h"
#include "platform/random.h"
#include "platform/temp_file.h"

namespace korv {

std::vector<std::string> TnefNames(ByteSource& source) {
  std::vector<std::string> names;
  TnefMessage message;
  std::string why;
  ReadTnef(
      source, TnefRange{0, source.Size()}, message,
      [&](const TnefAttachment& a) {
        if (!a.data) return true;
        names.push_back(TnefSaveName(a));
        return true;
      },
      why);
  return names;
}

std::vector<std::string> TnefNamesOfSection(DecodeContext& ctx) {
  const SectionValues& s = ctx.section;
  if (!s.tnef && !IsTnefName(s.name)) return {};
  const SectionFacts& facts = FormatOf(s.format).facts;
  const bool readable =
      facts.carriesTnef && (!facts.base64Text || (!s.quotedPrintable && !s.unencoded));
  if (!readable || !ctx.options.tables || !ctx.input) return {};
  Random random;
  PrivateCopy copy;
  if (!copy.Create(random)) return {};
  FileOutput out;
  out.Adopt(copy.Writer(), copy.Path());
  if (facts.base64Text) {
    DecodeBase64(*ctx.input, out, ctx.options.tables->base64, ctx.host);
  } else {
    DecodeUuXx(*ctx.input, out, ctx.options.tables->uu, ctx.host);
  }
  if (!out.Flush()) return {};
  FileCause cause = FileCause::None;
  std::unique_ptr<ByteSource> source = out.ReadBack(cause);
  if (!source || !StartsTnef(*source)) return {};
  return TnefNames(*source);
}

}  // namespace korv
