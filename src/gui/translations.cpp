// SPDX-License-Identifier: MIT
#include "gui/translations.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>
#include <optional>
#include <string>

#include "host/message_lookup.h"

#ifndef KORV_CATALOGUES_INSTALLED
// Installs the translation catalogues for a locale and translates the core's texts through them.
// InstallTranslations loads Qt's own catalogue and the program's; CoreText then asks the
// application's installed translators, so a text converted before installation stays as it was.
#define KORV_CATALOGUES_INSTALLED "../share/korvane32/translations"
#endif

namespace korv {

namespace {

// The context under which the core's texts are kept in a catalogue.
constexpr const char* kCoreContext = "korv::core";

// On success the translator stays alive as a child of the application; if loading or installing
// fails it is deleted at once.
bool Install(QCoreApplication& app, const QLocale& locale, const QString& name,
             const QString& dir) {
  auto* translator = new QTranslator(&app);
  if (translator->load(locale, name, QStringLiteral("_"), dir) &&
      QCoreApplication::installTranslator(translator))
    return true;
  delete translator;
  return false;
}

}  // namespace

int InstallTranslations(QCoreApplication& app, const QLocale& locale, const QString& qtDir,
                        const QString& programDir) {
  int installed = 0;
  // Qt searches the translator installed last first, so the program's catalogue goes second to
  // take precedence. A missing catalogue only lowers the count, which runs from 0 to 2.
  if (Install(app, locale, QStringLiteral("qtbase"), qtDir)) ++installed;
  if (Install(app, locale, QStringLiteral("korvane32"), programDir)) ++installed;
  return installed;
}

int InstallTranslations(QCoreApplication& app) {
  return InstallTranslations(app, QLocale(), QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                             ProgramCatalogueDirectory());
}

QString ProgramCatalogueDirectory() {
  // A build tree keeps its catalogues beside the program.
  const QString here = QCoreApplication::applicationDirPath();
  const QString built = here + QStringLiteral("/share/korvane32/translations");
  if (QFileInfo(built).isDir()) return built;
  return here + QStringLiteral("/") + QStringLiteral(KORV_CATALOGUES_INSTALLED);
}

QString CoreText(std::string_view text) {
  const std::string shown = TranslateMessage(text, [](std::string_view entry) {
    // The copy supplies the terminating NUL that translate needs and a string_view need not have.
    const QByteArray source(entry.data(), static_cast<qsizetype>(entry.size()));
    const QString found = QCoreApplication::translate(kCoreContext, source.constData());
    // translate returns the source itself when it finds nothing, so an equal text is reported as
    // no entry.
    return found == QString::fromUtf8(source) ? std::nullopt
                                              : std::optional<std::string>(found.toStdString());
  });
  return QString::fromStdString(shown);
}

}  // namespace korv
