// SPDX-License-Identifier: MIT
#include "platform/message_catalogue.h"

#include <libintl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <clocale>

#ifndef KORV_LOCALE_INSTALLED
// Joined to the program's directory with a slash, so it has to be relative: a program in /usr/bin
// looks in /usr/bin/../share/locale.
#define KORV_LOCALE_INSTALLED "../share/locale"
#endif

namespace korv {

namespace {

constexpr const char* kDomain = "korvane32";

std::string ProgramDirectory() {
  char path[PATH_MAX];
  // readlink adds no terminating null, so the string is built from the length it returns. On
  // failure the result is empty, and UseUsersLanguage then binds no directory.
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return {};
  std::string dir(path, static_cast<std::size_t>(n));
  return dir.substr(0, dir.rfind('/'));
}

bool IsDir(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

void UseUsersLanguage() {
  std::setlocale(LC_CTYPE, "");
  std::setlocale(LC_MESSAGES, "");
  const std::string dir = ProgramDirectory();
  if (!dir.empty()) {
    for (const std::string& place : {dir + "/share/locale", dir + "/" KORV_LOCALE_INSTALLED}) {
      if (!IsDir(place)) continue;
      bindtextdomain(kDomain, place.c_str());
      break;
    }
  }
  // Translations come back as UTF-8 whatever character set LC_CTYPE selected.
  bind_textdomain_codeset(kDomain, "UTF-8");
}

std::optional<std::string> CatalogueEntry(const char* context, std::string_view text) {
  // gettext's form of an entry with a context: the context, EOT, the text.
  std::string key(context);
  key += '\004';
  key.append(text);
  const char* found = dgettext(kDomain, key.c_str());
  // Pointers are compared, not text, so a translation that reads the same as its source still
  // counts as found.
  if (found == key.c_str()) return std::nullopt;  // gettext gives back its argument
  return std::string(found);
}

}  // namespace korv
