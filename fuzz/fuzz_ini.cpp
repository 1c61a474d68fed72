// SPDX-License-Identifier: MIT
// The INI file: any text loads without a crash; the settings read from it,
// saved into it and read back are the same settings; saving keeps, in order,
// every line that is not one of our keys; and the saved file reads back as it
// was written.
#include <strings.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/ini_file.h"
#include "app/settings.h"
#include "fuzz_host.h"

using namespace korv;

namespace {

constexpr const char* kOurKeys[] = {
    "posleft",     "postop",    "posright", "posbottom",   "CodeForm",   "DecMode", "JoinMode",
    "ConfirmJoin", "FastDec",   "EncMode",  "DecDefault",  "EncDefault", "DecPath", "EncPath",
    "Fullpath",    "IdleState", "Priority", "CloseDialog", "EmptyClip"};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// A line that a save may rewrite: "key=..." for one of our keys.
bool OurKeyLine(const std::string& line) {
  size_t eq = line.find('=');
  if (eq == std::string::npos) return false;
  std::string key = line.substr(0, eq);
  key.erase(0, key.find_first_not_of(" \t"));
  key.erase(key.find_last_not_of(" \t\r") + 1);
  for (const char* k : kOurKeys)
    if (strcasecmp(k, key.c_str()) == 0) return true;
  return false;
}

bool KeptInOrder(const std::vector<std::string>& before, const std::vector<std::string>& after) {
  size_t j = 0;
  for (const std::string& line : before) {
    if (OurKeyLine(line)) continue;
    while (j < after.size() && after[j] != line) ++j;
    if (j == after.size()) return false;
    ++j;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A bigger file is refused, not read.
  if (size > kMaxIniBytes) return 0;
  const std::string path = FuzzRoot() + "korv32.ini";
  {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  IniFile ini;
  if (ini.Load(path) != IniLoad::Loaded) std::abort();

  Settings first;
  WindowPlacement firstPlace;
  LoadSettings(ini, first, firstPlace);
  const std::vector<std::string> before = Lines(ini.Text());
  StoreSettings(ini, first, firstPlace);
  if (!KeptInOrder(before, Lines(ini.Text()))) std::abort();
  if (!ini.Save(path)) std::abort();

  IniFile again;
  if (again.Load(path) != IniLoad::Loaded || again.Text() != ini.Text()) std::abort();
  Settings second;
  WindowPlacement secondPlace;
  LoadSettings(again, second, secondPlace);
  if (!(first == second) || !(firstPlace == secondPlace)) std::abort();
  return 0;
}
