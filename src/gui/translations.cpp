// SPDX-License-Identifier: MIT
#include "gui/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#ifndef KORV_CATALOGUES_INSTALLED
#define KORV_CATALOGUES_INSTALLED "../share/korvane32/translations"
#endif

namespace korv {

namespace {

// The context under which the core's texts are kept in a catalogue.
constexpr const char* kCoreContext = "korv::core";

bool Install(QCoreApplication& app, const QLocale& locale, const QString& name,
             const QString& dir) {
  // Parented to the application, which keeps an installed translator alive until exit.
  auto* translator = new QTranslator(&app);
  if (translator->load(locale, name, QStringLiteral("_"), dir) &&
      QCoreApplication::installTranslator(translator))
    return true;
  // Without this a translator that failed to load would linger as a child of the application.
  delete translator;
  return false;
}

}  // namespace

int InstallTranslations(QCoreApplication& app, const QLocale& locale, const QString& qtDir,
                        const QString& programDir) {
  int installed = 0;
  if (Install(app, locale, QStringLiteral("qtbase"), qtDir)) ++installed;
  // Qt searches the latest installed translator first, so the program's catalogue goes before
  // Qt's. Either may be missing without stopping the other.
  if (Install(app, locale, QStringLiteral("korvane32"), programDir)) ++installed;
  return installed;
}

int InstallTranslations(QCoreApplication& app) {
  return InstallTranslations(app, QLocale(), QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                             ProgramCatalogueDirectory());
}

QString ProgramCatalogueDirectory() {
  return QCoreApplication::applicationDirPath() + QStringLiteral("/") +
         QStringLiteral(KORV_CATALOGUES_INSTALLED);
}

QString CoreText(std::string_view text) {
  // The view need not end in a null, but translate() needs a C string, hence the copy.
  const QByteArray source(text.data(), static_cast<qsizetype>(text.size()));
  const QString whole = QCoreApplication::translate(kCoreContext, source.constData());
  const qsizetype lineEnd = source.indexOf('\n');
  // An unchanged result is taken as "not found"; only a text with a line break gets a second
  // lookup.
  if (whole != QString::fromUtf8(source) || lineEnd < 0) return whole;
  // The line break belongs to the key: "Error writing output file:\n/tmp/a" is looked up as "Error
  // writing output file:\n", and "/tmp/a" is appended untranslated.
  return QCoreApplication::translate(kCoreContext, source.left(lineEnd + 1).constData()) +
         QString::fromUtf8(source.mid(lineEnd + 1));
}

}  // namespace korv
