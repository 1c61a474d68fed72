// SPDX-License-Identifier: MIT
#include "app/version_info.h"

#include <string>

#include "app/licence_text.h"

namespace korv {

// Supplies the version and licence texts as C strings. VersionText joins its parts once, on the
// first call, in a function-local static, so the pointer it returns stays valid while the program
// runs and must not be freed.
const char* VersionText() {
  static const std::string kText = std::string("korv32 (Korvane32) ") + KORV_VERSION + "\n" +
                                   kCopyrightLine +
                                   "\n"
                                   "License MIT: <https://opensource.org/licenses/MIT>.\n"
                                   "This is free software: you are free to change and "
                                   "redistribute it.\n"
                                   "There is NO WARRANTY, to the extent permitted by law.\n";
  return kText.c_str();
}

const char* LicenceText() { return kLicenceText; }

}  // namespace korv
