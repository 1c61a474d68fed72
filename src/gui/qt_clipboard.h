// SPDX-License-Identifier: MIT
// The plain-text clipboard on QClipboard.
#pragma once

#include "host/clipboard.h"

namespace korv {

class QtClipboard : public Clipboard {
 public:
  bool Open() override { return true; }
  void Close() override {}
  bool HasText() override;
  bool GetText(std::string& text) override;
  bool SetText(const std::string& text) override;
  void Empty() override;
};

}  // namespace korv
