// SPDX-License-Identifier: MIT
// Shared pieces of the encode tests: a scratch directory, file helpers, a fake
// clipboard and a ready-made operation with a scripted host.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "encode/encode_operation.h"
#include "support/random_bytes.h"
#include "support/refusing_allocator.h"
#include "support/scratch_dir.h"
#include "support/scripted_host.h"

namespace korv::test {

// Splits at CRLF pairs only, so a lone "\n" stays inside its line. A final CRLF adds no empty last
// line, but blank lines in between are kept: "a\r\n\r\nb" gives "a", "" and "b".
inline std::vector<std::string> Lines(const std::string& crlfText) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t p; (p = crlfText.find("\r\n", start)) != std::string::npos; start = p + 2)
    lines.push_back(crlfText.substr(start, p - start));
  if (start < crlfText.size()) lines.push_back(crlfText.substr(start));
  return lines;
}

// Resumes one character after each match, so overlapping matches count too: "aa" occurs twice in
// "aaa".
inline std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

class FakeClipboard : public Clipboard {
 public:
  bool openable = true;
  bool settable = true;
  bool open = false;
  std::string text;
  // Assigns and returns in one step, so a refused open also leaves `open` false and a later
  // SetText fails.
  bool Open() override { return open = openable; }
  void Close() override { open = false; }
  bool HasText() override { return !text.empty(); }
  bool GetText(std::string& t) override {
    t = text;
    return !text.empty();
  }
  // Text is taken only between Open and Close; a refused call keeps the old text.
  bool SetText(const std::string& t) override {
    if (!open || !settable) return false;
    text = t;
    return true;
  }
  void Empty() override { text.clear(); }
};

// One encode run with everything scripted.
struct EncodeRig {
  EncodeOptions options;
  FileList files;
  OutputList outputs;
  ScriptedHost host;
  FakeClipboard clipboard;
  Random random{20240305};
  // The fixed seed and clock make boundaries repeatable. Minutes and seconds must not both be 0,
  // or the boundary's number would be 0 for every message.
  FixedClock clock{LocalTime{2024, 3, 5, 14, 15, 22}};
  Allocator* alloc = &DefaultAllocator();
  bool withClipboard = true;
  bool failed = false;

  // The options point at this rig's own lists, so a copied rig would still use the lists of the
  // first one.
  EncodeRig() {
    options.Files = &files;
    options.Outputs = &outputs;
  }
  void Run() {
    // Reads the fields only now, so tests may change them up to this call. The one host fills both
    // host roles.
    EncodeOperation op(options, EncodeServices{host, host, withClipboard ? &clipboard : nullptr,
                                               random, clock, *alloc});
    op.Run();
    failed = op.Failed();
  }
};

inline FilenameAnswer Reply(FilenameResult result, std::string directory = {},
                            std::string name = {}) {
  return FilenameAnswer{result, std::move(directory), std::move(name)};
}

}  // namespace korv::test
