// SPDX-License-Identifier: MIT
// The desktop integration: files a file manager passes open in the list, the
// About box carries the licence, and the user's language is loaded.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLibraryInfo>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTranslator>
#include <QTreeView>
#include <filesystem>
#include <fstream>

#include "app/document.h"
#include "app/version_info.h"
#include "gui/about_dlg.h"
#include "gui/commands.h"
#include "gui/file_list_model.h"
#include "gui/filename_dlg.h"
#include "gui/korv_app.h"
#include "gui/korv_view.h"
#include "gui/main_frame.h"
#include "gui/object_names.h"
#include "gui/translations.h"
#include "gui_fixture.h"
#include "script_seam.h"
#include "support/scratch_dir.h"

namespace korv::test {
namespace {

// Each row is one start of the program: its arguments, whether InitInstance must return true, how
// many entries must be listed and which message texts must appear. The two error rows list
// nothing, even though one of them also names a file that does exist, so one bad argument keeps
// the good ones out too.
struct OpenCase {
  const char* what;
  std::vector<std::string> names;  // "@" + name: a file made in the scratch directory
  bool windowShown;
  int listed;
  std::vector<std::string> messages;
};

TEST(DesktopStart, FilesWithoutASwitchFillTheList) {
  const std::vector<std::string> kError = {"Error in command line arguments!"};
  for (const OpenCase& c : std::vector<OpenCase>{
           {"two files", {"@a.uue", "@b.eml"}, true, 2, {}},
           {"after --", {"--", "@a.uue"}, true, 1, {}},
           {"a missing file", {"@a.uue", "missing.uue"}, true, 0, kError},
           {"a mistyped switch", {"/X", "@a.uue"}, true, 0, kError},
       }) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    std::vector<std::string> args;
    for (const std::string& n : c.names) {
      // Unmarked names go through as written, so "--", "/X" and the relative name "missing.uue"
      // reach the program unchanged, and nothing is created for them.
      if (n[0] != '@') {
        args.push_back(n);
        continue;
      }
      args.push_back(dir / n.substr(1));
      // The temporary stream closes at the end of the statement, so the file is complete on disk
      // before the program looks for it. Its content is a uuencoded file with a header, a
      // zero-length line and no data.
      std::ofstream(args.back()) << "begin 644 x\n`\nend\n";
    }
    // The program object gets pointers to the seam and the priority, so both are declared before
    // it and outlive it.
    ScriptSeam seam;
    QuietPriority priority;
    CKorvApp app(CKorvApp::Setup{&seam, dir / "korv32.ini", &priority});
    int status = -1;
    // True is expected for the error rows as well: a bad command line leads to a message and an
    // empty window, not to an early end.
    EXPECT_EQ(app.InitInstance(args, status), c.windowShown);
    EXPECT_EQ(seam.MessageTexts(), c.messages);
    EXPECT_TRUE(seam.dialogs.empty());  // no operation ran
    ASSERT_TRUE(app.HasFrame());
    // The rows the window shows and the document's own paths are counted separately, because both
    // have to agree.
    EXPECT_EQ(app.Frame().View().Model().rowCount(), c.listed);
    EXPECT_EQ(static_cast<int>(app.Doc().Files().size()), c.listed);
    if (c.listed > 0) {
      // For {"--", "@a.uue"} the file is args[1], since "--" itself must not become an entry; in
      // the other rows that list something it is args[0].
      EXPECT_EQ(app.Doc().Files().front(), args[c.names[0] == "--" ? 1 : 0]);
    }
  }
}

TEST(DesktopStart, AboutBoxShowsTheLicence) {
  // The box is never run or shown; its child widgets can be looked up as soon as the constructor
  // returns.
  CAboutDlg about(nullptr);
  auto* licence = about.findChild<QPlainTextEdit*>("licence");
  ASSERT_NE(licence, nullptr);
  EXPECT_TRUE(licence->isReadOnly());
  EXPECT_EQ(licence->toPlainText(), QString::fromUtf8(LicenceText()));
  // The comparison above would also pass if both sides held the same wrong text, so the opening
  // words and the holder are checked on their own.
  EXPECT_TRUE(licence->toPlainText().startsWith(QStringLiteral("MIT License")));
  EXPECT_TRUE(licence->toPlainText().contains(QStringLiteral("The Korvane32 developers")));
}

// Qt's German catalogue (qt6-translations-l10n) translates the standard
// buttons; a missing program catalogue is no failure.
TEST(DesktopStart, QtTranslationsAreLoaded) {
  const QString qtDir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  if (!QFileInfo::exists(qtDir + QStringLiteral("/qtbase_de.qm")))
    GTEST_SKIP() << "qtbase_de.qm is not installed";
  // An empty directory takes the place of the program's own catalogues, so the count of 1 below
  // can only come from Qt's.
  ScratchDir none;
  QCoreApplication& app = *QCoreApplication::instance();
  EXPECT_EQ(InstallTranslations(app, QLocale(QLocale::German), qtDir, Qs(none.Path())), 1);
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Abbrechen"));
  // The core's texts pass through unchanged where no catalogue has them,
  // and the path after a fixed first line is kept as it is.
  EXPECT_EQ(CoreText("Error opening output file:\n/tmp/x"),
            QStringLiteral("Error opening output file:\n/tmp/x"));
  // The application object outlives this test, so translators left on it would turn the texts of
  // later tests German. findChildren returns a list of its own, which makes deleting inside the
  // loop possible.
  for (QTranslator* t : app.findChildren<QTranslator*>()) {
    QCoreApplication::removeTranslator(t);
    delete t;
  }
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
  // The C locale loads nothing, although the German catalogue is still in the same directory.
  EXPECT_EQ(InstallTranslations(app, QLocale(QLocale::C), qtDir, Qs(none.Path())), 0);
}

// The program's German catalogue: the menus, their status tips, a dialog's
// buttons and the core's messages (their fixed lines; paths and counts kept).
TEST(DesktopStart, TheGermanCatalogueTranslatesWindowsAndMessages) {
  const QString catalogues = QStringLiteral(KORV_TEST_CATALOGUES);
  if (!QFileInfo::exists(catalogues + QStringLiteral("/korvane32_de.qm")))
    GTEST_SKIP() << "built without the catalogues (lconvert, package qt6-l10n-tools)";
  ScratchDir dir;
  QCoreApplication& app = *QCoreApplication::instance();
  const QString qtDir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  // At least 1, not exactly 1: the program's catalogue was found above, while Qt's own may or may
  // not be installed. This comes before the window is built, so that its texts are translated as
  // they are set.
  ASSERT_GE(InstallTranslations(app, QLocale(QLocale::German, QLocale::Germany), qtDir, catalogues),
            1);
  {
    // The inner block destroys the window and the prompt before the translators are removed
    // further down.
    ScriptSeam seam;
    QuietPriority priority;
    CKorvApp korv(CKorvApp::Setup{&seam, dir.Path() + "korv32.ini", &priority});
    int status = 0;
    ASSERT_TRUE(korv.InitInstance({}, status));
    CMainFrame& frame = korv.Frame();
    EXPECT_EQ(frame.menuBar()->actions().value(0)->text(), QStringLiteral("&Datei"));
    QAction* decode = frame.Action(cmd::kDecode);
    EXPECT_EQ(decode->text(), QStringLiteral("&Dekodieren"));
    EXPECT_EQ(decode->statusTip(),
              QStringLiteral("Die Dateien der Liste oder eine einzelne Datei dekodieren"));
    EXPECT_EQ(decode->toolTip(), QStringLiteral("Datei(en) dekodieren"));

    CFilenameDlg prompt(&frame, seam);
    // The handler has to be registered before AskFilename runs the prompt. It reads the texts
    // while the prompt is up and then closes it, so the answer itself does not matter.
    seam.On("CFilenameDlg", [](QDialog& d) {
      EXPECT_EQ(d.findChild<QPushButton*>("btn3")->text(), QStringLiteral("&Vorgang abbrechen"));
      EXPECT_EQ(d.findChild<QPushButton*>("btn1012")->text(), QStringLiteral("&Beide behalten"));
      EXPECT_EQ(d.findChild<QLabel*>("label1002")->text(),
                QStringLiteral("Die Datei existiert bereits!"));
      d.reject();
    });
    FilenameRequest request{"File already exists!", "/tmp/out/", "a.bin", true, "/tmp/in.eml"};
    request.exists = true;
    (void)prompt.AskFilename(request);
  }
  EXPECT_EQ(CoreText("Error opening output file:\n/tmp/x"),
            QStringLiteral("Fehler beim Öffnen der Ausgabedatei:\n/tmp/x"));
  EXPECT_EQ(CoreText("Decoding: report.pdf"), QStringLiteral("Dekodiere: report.pdf"));
  EXPECT_EQ(CoreText("Inputs without attachments (12)"),
            QStringLiteral("Eingaben ohne Anhänge (12)"));
  // Two counts in one line each take their own form: 2 gives the plural "Dateien", 1 the singular
  // "Abschnitt".
  EXPECT_EQ(CoreText("Decode Operation Ended! 2 files written, 1 section skipped"),
            QStringLiteral("Dekodieren beendet! 2 Dateien geschrieben, 1 Abschnitt übersprungen"));
  for (QTranslator* t : app.findChildren<QTranslator*>()) {
    QCoreApplication::removeTranslator(t);
    delete t;
  }
  // With the translators gone the same call returns English again, which shows that nothing is
  // left over for the next test.
  EXPECT_EQ(CoreText("Decoding: report.pdf"), QStringLiteral("Decoding: report.pdf"));
}

}  // namespace
}  // namespace korv::test
