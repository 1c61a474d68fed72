// SPDX-License-Identifier: MIT
// Inputs that are not files the user named: the messages of a mailbox on a
// server. The decode run is handed their paths like any listed file and
// opens each through the source at its turn, which waits until the input is
// there whole; afterwards the source learns which inputs were decoded whole.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/byte_source.h"
#include "platform/file_error.h"

namespace korv {

class InputSource {
 public:
  virtual ~InputSource() = default;
  // The inputs' paths, in the order they are read, and the names the user
  // knows them by.
  virtual const std::vector<std::string>& Paths() const = 0;
  virtual const std::vector<std::string>& ShownNames() const = 0;
  // Whether `path` is one of this source's inputs.
  virtual bool Holds(const std::string& path) const = 0;
  // Opens the input at `path` once it is there whole. Null with `cause` set
  // when it can't be had: FileCause::InputsEnded when none after it can be
  // either (the source says why once, in Finish).
  virtual std::unique_ptr<ByteSource> Open(const std::string& path, FileCause& cause) = 0;
  // The run is over; `whole[i]` tells whether input i was decoded whole.
  // False when the source itself failed; `report` then says why, in one line.
  virtual bool Finish(const std::vector<bool>& whole, std::string& report) = 0;
};

}  // namespace korv
