#include "codecs/fast_decoders.h"

namespace korv {

void DecodeBase64Fast(TextInput& input, Output& output, const DecodeTable& table,
                      CodecHost& host) {
  (void)input;
  (void)output;
  (void)table;
  host.FillProgress();
}

void DecodeUuXxFast(TextInput& input, Output& output, const DecodeTable& table, CodecHost& host) {
  (void)input;
  (void)output;
  (void)table;
  host.FillProgress();
}

}  // namespace korv
