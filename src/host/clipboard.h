// SPDX-License-Identifier: MIT
// Plain-text clipboard. The terminal front end has none.
#pragma once

#include <string>

namespace korv {

class Clipboard {
 public:
  virtual ~Clipboard() = default;
  // False when the clipboard cannot be opened at all.
  virtual bool Open() = 0;
  virtual void Close() = 0;
  virtual bool HasText() = 0;
  // False when it holds no text.
  virtual bool GetText(std::string& text) = 0;
  virtual bool SetText(const std::string& text) = 0;
  virtual void Empty() = 0;
};

}  // namespace korv
