// SPDX-License-Identifier: MIT
// The text converter on any bytes, cut into read blocks of any size the way
// the conversion dialog feeds it, and through the dialog's own conversion of
// a file: the result is the same whatever the block size, every line end
// comes out as one CR LF, and every other byte is kept.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "fuzz_host.h"
#include "util/line_ends.h"

using namespace korv;

namespace {

// CR LF, a lone CR and a lone LF each become CR LF.
std::string Reference(const std::string& in) {
  std::string out;
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] == '\r') {
      if (i + 1 < in.size() && in[i + 1] == '\n') ++i;
      out += "\r\n";
    } else if (in[i] == '\n') {
      out += "\r\n";
    } else {
      out += in[i];
    }
  }
  return out;
}

// The dialog's loop: a CR that ends a block waits for the next one.
std::string Convert(const std::string& in, size_t blockSize) {
  MemoryOutput out;
  char outBuffer[kConvertOutBuffer];
  bool pending = false;
  for (size_t at = 0; at < in.size();) {
    size_t n = std::min(blockSize, in.size() - at);
    std::string block = in.substr(at, n);
    at += n;
    bool endsWithCr = block.back() == '\r';
    if (endsWithCr) block.pop_back();
    if (!ConvertLineEnds(out, block.data(), block.size(), pending, outBuffer)) std::abort();
    pending = endsWithCr;
  }
  if (pending) out.Write("\r\n", 2);
  return out.bytes;
}

// The whole "&OK- Convert it now!" step on a file.
std::string ConvertThroughDialog(const std::string& in) {
  const std::string from = FuzzRoot() + "in.txt";
  const std::string to = from + ".out";
  {
    std::ofstream f(from, std::ios::binary | std::ios::trunc);
    f << in;
  }
  ::unlink(to.c_str());
  QuietUi ui;
  ConvertTextModel model;
  model.SetPaths(from, to);
  if (model.ConvertFile({ui, ui, nullptr}) != ConvertResult::Ok || !model.Converted()) std::abort();
  std::ifstream f(to, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t blockSize = 1 + data[0] % 64;
  std::string text = AsText(data + 1, size - 1);
  const std::string expected = Reference(text);
  if (Convert(text, kConvertReadBlock) != expected) std::abort();
  if (Convert(text, blockSize) != expected) std::abort();
  if (ConvertThroughDialog(text) != expected) std::abort();
  return 0;
}
