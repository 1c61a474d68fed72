// SPDX-License-Identifier: MIT
// The TNEF reader on arbitrary bytes: no crash, every range it hands over
// lies inside the data, and whatever is written from it (an attachment, an
// embedded message, a body) stays within a bound the data's size sets, so
// that no declared length can make it allocate or write more.
#include <cstdlib>
#include <string>

#include "decode/tnef.h"
#include "platform/byte_source.h"
#include "platform/output.h"

using namespace korv;

namespace {

// Counts what is written, keeping none of it.
class CountingOutput : public Output {
 public:
  bool Write(const void*, std::size_t n) override {
    length_ += n;
    return true;
  }
  using Output::Write;
  uint64_t Length() const override { return length_; }
  bool Truncate(uint64_t length) override {
    length_ = length;
    return true;
  }

 private:
  uint64_t length_ = 0;
};

bool Inside(const TnefRange& r, uint64_t size) {
  return r.offset <= size && r.length <= size - r.offset;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  MemorySource source(std::string(reinterpret_cast<const char*>(data), size));
  TnefMessage message;
  std::string why;
  ReadTnef(
      source, TnefRange{0, size}, message,
      [&](const TnefAttachment& a) {
        if (!a.data) return true;
        if (!Inside(*a.data, size)) std::abort();
        CountingOutput out;
        if (a.embedded) {
          bool damaged = false;
          WriteTnefMessage(source, *a.data, out, damaged);
          // Headers and part lines aside, each level copies its bytes at most once.
          if (out.Length() > (a.data->length + 4096) * (kTnefDepthLimit + 1) * 4) std::abort();
        } else if (!CopyTnefRange(source, *a.data, out) || out.Length() != a.data->length) {
          std::abort();
        }
        return true;
      },
      why);
  for (const std::optional<TnefBody>& body : {message.text, message.html}) {
    if (!body) continue;
    if (!Inside(body->range, size)) std::abort();
    CountingOutput out;
    CopyTnefText(source, *body, message.charset, out);
  }
  if (message.rtf) {
    if (!Inside(*message.rtf, size)) std::abort();
    // Each reference makes at most 17 bytes of two read, a literal one.
    CountingOutput out;
    std::string fault;
    WriteTnefRtf(source, *message.rtf, out, fault);
    if (out.Length() > message.rtf->length * 9) std::abort();
  }
  // The body decompressor on its own, given the data as a compressed body.
  CountingOutput out;
  std::string fault;
  WriteTnefRtf(source, TnefRange{0, size}, out, fault);
  if (out.Length() > uint64_t{size} * 9) std::abort();
  return 0;
}
