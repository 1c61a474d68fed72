// SPDX-License-Identifier: MIT
// Where a password comes from without passing the command line: a file
// only its owner can read (~/.netrc), the first line a command prints
// (pass, secret-tool), and the user's home directory.
#pragma once

#include <string>

namespace korv {

// The whole of the regular file at `path`, when it belongs to this user and
// nobody else may read or write it (as ftp and curl want of ~/.netrc).
// False with the reason in `error` otherwise; `missing` tells a file that is
// not there from one that is refused.
bool ReadPrivateFile(const std::string& path, std::string& text, std::string& error, bool& missing);

// Runs `command` with /bin/sh, its stdin and stderr the program's own, and
// gives the first line it writes to stdout, without its line end. False with
// the reason in `error` when it can't be run or does not exit with status 0.
bool FirstOutputLine(const std::string& command, std::string& line, std::string& error);

// $HOME, or the home directory of the user; ends without "/".
std::string HomeDirectory();

}  // namespace korv
