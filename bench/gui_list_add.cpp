// SPDX-License-Identifier: MIT
// Adding many files to the desktop program's list, in one process on Qt's
// offscreen platform: how long the add takes (the window must stay as quick
// as with a bare list) and how long until every row's columns are filled in
// the background.
//
//   korv_gui_list_add [FILES]     (default 5000; small one-attachment mails)
//
// Prints "add_ms=... filled_ms=... files=..." on stdout. The mails live in a
// private directory below $TMPDIR (or /tmp) that is removed at the end.
#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/document.h"
#include "gui/file_list_model.h"
#include "gui/korv_app.h"
#include "gui/korv_view.h"
#include "gui/main_frame.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication qt(argc, argv);
  const int files = argc > 1 ? std::atoi(argv[1]) : 5000;
  namespace fs = std::filesystem;
  const char* tmp = std::getenv("TMPDIR");
  std::string dir = (tmp && *tmp ? std::string(tmp) : std::string("/tmp")) + "/korvlistXXXXXX";
  if (::mkdtemp(dir.data()) == nullptr) return 1;
  const std::string mail =
      "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"=b=\"\r\n\r\n--=b=\r\n"
      "Content-Type: application/octet-stream; name=\"x.bin\"\r\n"
      "Content-Transfer-Encoding: base64\r\n\r\n"
      "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4vMDEyMzQ1Njc4\r\n"
      "\r\n--=b=--\r\n";
  for (int i = 0; i < files; ++i)
    std::ofstream(dir + "/" + std::to_string(i) + ".eml", std::ios::binary) << mail;

  int status = 0;
  {
    korv::CKorvApp app(korv::CKorvApp::Setup{nullptr, dir + "/korv32.ini", nullptr});
    if (!app.InitInstance({}, status)) return status;
    QTest::qWait(50);  // the window is up
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < files; ++i)
      app.Doc().OnOpenDocument(dir + "/" + std::to_string(i) + ".eml");
    QCoreApplication::processEvents();  // the rows drawn once
    const qint64 added = clock.elapsed();
    const bool filled =
        QTest::qWaitFor([&] { return app.Frame().View().Model().Unsurveyed() == 0; }, 120000);
    std::printf("add_ms=%lld filled_ms=%lld files=%d%s\n", static_cast<long long>(added),
                static_cast<long long>(clock.elapsed()), files, filled ? "" : " (not filled)");
    app.Doc().OnNewDocument();
  }
  fs::remove_all(dir);
  return status;
}
