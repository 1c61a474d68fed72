// SPDX-License-Identifier: MIT
// korv32_shots: drives the desktop program through one sample session and
// saves pictures of its windows (scripts/screenshots.sh runs it under Xvfb):
// the main window with a filled list, the decode dialog while it runs, the
// filename dialog of an output conflict, the list of decoded files, the
// summary of a run that left inputs undone and the list after it.
//   korv32_shots OUTPUT-DIRECTORY [--dark] [--suffix=TEXT]
// --dark runs with a dark palette; TEXT goes before ".png" in every name (the
// script runs once at 2x scale with "_2x").
#include <QApplication>
#include <QDir>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QProgressBar>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "app/document.h"
#include "gui/commands.h"
#include "gui/korv_app.h"
#include "gui/korv_view.h"
#include "gui/main_frame.h"
#include "platform/priority.h"
#include "script_seam.h"

namespace {

namespace fs = std::filesystem;
using korv::test::Click;
using korv::test::ScriptSeam;

// Reports a normal class and ignores both setters, so the session leaves the priority of the
// process and its threads alone.
class QuietPriority : public korv::PriorityControl {
 public:
  korv::PriorityClass GetClass() override { return korv::PriorityClass::Normal; }
  void SetClass(korv::PriorityClass) override {}
  void SetThreadPriority(korv::ThreadPriority) override {}
};

// The standard fixes the mt19937 sequence, so the same length and seed give the same bytes on
// every run.
std::string Bytes(std::size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(gen() & 0xFF);
  return s;
}

void WriteMime(const std::string& path, const std::string& name, const std::string& bytes) {
  const QByteArray b64 = QByteArray::fromStdString(bytes).toBase64();
  std::ofstream out(path, std::ios::binary);
  out << "From: sender@example.invalid\r\nSubject: " << name << "\r\nMIME-Version: 1.0\r\n"
      << "Content-Type: multipart/mixed; boundary=\"=part=\"\r\n\r\n--=part=\r\n"
      << "Content-Type: application/octet-stream; name=\"" << name << "\"\r\n"
      << "Content-Transfer-Encoding: base64\r\n\r\n";
  // mid() stops at the end of the data, so the last line may be shorter than 76.
  for (qsizetype i = 0; i < b64.size(); i += 76) out << b64.mid(i, 76).toStdString() << "\r\n";
  out << "\r\n--=part=--\r\n";
}

// Xvfb runs no window manager, so the picture gets a plain title bar of its own.
QImage Framed(QWidget& w) {
  const QPixmap content = w.grab();
  const int caption = 26;
  const qreal dpr = content.devicePixelRatio();
  // The grab is measured in device pixels, so the title bar is scaled to match: 26 becomes 52 at a
  // ratio of 2.
  const int captionPx = qRound(caption * dpr);
  // One pixel more on the left, the right and the bottom; the fill colour shows there as a thin
  // border, and above the content as the title bar.
  QImage image(content.width() + 2, content.height() + captionPx + 1, QImage::Format_RGB32);
  image.fill(QColor(0x2b, 0x4a, 0x6f));
  QPainter p(&image);
  QPixmap raw = content;
  // The image has a ratio of 1. With its own ratio of 2 the pixmap would be drawn at half size;
  // set to 1 it is copied pixel for pixel.
  raw.setDevicePixelRatio(1.0);
  p.drawPixmap(1, captionPx, raw);
  p.setPen(Qt::white);
  QFont f = w.font();
  f.setBold(true);
  p.setFont(f);
  // A size in pixels, scaled like the bar: 13 becomes 26 at a ratio of 2.
  f.setPixelSize(qRound(13 * dpr));
  p.setFont(f);
  p.drawText(QRect(8, 0, image.width() - 16, captionPx), Qt::AlignVCenter | Qt::AlignLeft,
             w.windowTitle());
  return image;
}

QString gSuffix;

// The list's columns are filled in the background: waits until every row has its own.
void WaitForColumns(const QAbstractItemModel& model) {
  (void)QTest::qWaitFor(
      [&] {
        for (int r = 0; r < model.rowCount(); ++r) {
          const QString found = model.index(r, 2).data().toString();
          if (found.isEmpty() || found == QString(QChar(0x2026))) return false;
        }
        return true;
      },
      30000);
}

// The name must contain a dot, since the suffix goes in front of the last one: "main_window.png"
// with "_2x" gives "main_window_2x.png".
bool Save(QWidget& w, const QString& dir, const char* name) {
  // Lets pending layout and paint events run before the grab. Other queued events are handled here
  // too.
  QCoreApplication::processEvents();
  QString file = QLatin1String(name);
  file.insert(file.lastIndexOf(QLatin1Char('.')), gSuffix);
  const QString path = dir + QLatin1Char('/') + file;
  const bool ok = Framed(w).save(path);
  std::fprintf(stderr, "%s %s\n", ok ? "saved" : "FAILED", qPrintable(path));
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  bool dark = false;
  for (int i = 2; i < argc; ++i) {
    const QString arg = QString::fromLocal8Bit(argv[i]);
    if (arg == QLatin1String("--dark")) {
      dark = true;
    } else if (arg.startsWith(QLatin1String("--suffix="))) {
      gSuffix = arg.mid(9);
    } else {
      argc = 0;
    }
  }
  if (argc < 2) {
    std::fprintf(stderr, "usage: korv32_shots OUTPUT-DIRECTORY [--dark] [--suffix=TEXT]\n");
    return 2;
  }
  if (dark) {
    // A dark palette as desktop themes give it.
    QApplication::setStyle(QStringLiteral("Fusion"));
    QPalette p;
    p.setColor(QPalette::Window, QColor(0x2d, 0x2f, 0x33));
    p.setColor(QPalette::WindowText, QColor(0xe6, 0xe6, 0xe6));
    p.setColor(QPalette::Base, QColor(0x1f, 0x21, 0x24));
    p.setColor(QPalette::AlternateBase, QColor(0x2a, 0x2c, 0x30));
    p.setColor(QPalette::Text, QColor(0xe6, 0xe6, 0xe6));
    p.setColor(QPalette::Button, QColor(0x3a, 0x3d, 0x42));
    p.setColor(QPalette::ButtonText, QColor(0xe6, 0xe6, 0xe6));
    p.setColor(QPalette::Highlight, QColor(0x3d, 0x7a, 0xc6));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::ToolTipBase, QColor(0x3a, 0x3d, 0x42));
    p.setColor(QPalette::ToolTipText, QColor(0xe6, 0xe6, 0xe6));
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x80, 0x80, 0x80));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x80, 0x80, 0x80));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x80, 0x80, 0x80));
    QApplication::setPalette(p);
  }
  const QString outDir = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
  char pattern[] = "/tmp/demo-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return 1;
  const std::string demo = pattern;
  fs::create_directories(demo + "/mail");
  fs::create_directories(demo + "/decoded");
  const std::string mail = demo + "/mail/";
  WriteMime(mail + "holiday-photos.eml", "holiday-photos.zip", Bytes(24 << 20, 1));
  WriteMime(mail + "quarterly-report.eml", "report.pdf", Bytes(90000, 2));
  WriteMime(mail + "meeting-notes.eml", "notes.odt", Bytes(12000, 3));
  WriteMime(mail + "drawing.eml", "drawing.png", Bytes(40000, 4));
  std::ofstream(demo + "/decoded/report.pdf") << "an older copy";

  ScriptSeam seam;
  QuietPriority priority;
  korv::CKorvApp korvApp(korv::CKorvApp::Setup{&seam, demo + "/korv32.ini", &priority});
  int status = 0;
  if (!korvApp.InitInstance({}, status)) return 1;
  korv::CKorvDoc& doc = korvApp.Doc();
  korv::CMainFrame& frame = korvApp.Frame();
  frame.resize(860, 400);
  frame.move(40, 40);
  // The large one second: the progress window is taken on it, at "File 2 of 4".
  for (const char* name :
       {"quarterly-report.eml", "holiday-photos.eml", "meeting-notes.eml", "drawing.eml"})
    doc.OnOpenDocument(mail + name);
  QTreeView& list = *frame.View().List();
  const QAbstractItemModel& model = *list.model();
  // Whole rows, as a click selects them.
  const auto rows = QItemSelectionModel::Select | QItemSelectionModel::Rows;
  list.selectionModel()->setCurrentIndex(model.index(1, 0), rows);
  list.selectionModel()->select(model.index(2, 0), rows);
  frame.UpdateCommandUi();
  WaitForColumns(model);
  QTest::qWait(200);
  bool ok = Save(frame, outDir, "main_window.png");

  doc.SetDecPath(demo + "/decoded/");
  seam.On("CDecodeDlg", [&](QDialog& d) {
    d.move(120, 120);
    auto* bar = d.findChild<QProgressBar*>("progress1007");
    auto taken = std::make_shared<bool>(false);
    // The bar draws its new value at the next pump, not inside setValue:
    // take the picture then.
    auto* status = d.findChild<QLabel*>("status1008");
    QObject::connect(bar, &QProgressBar::valueChanged, &d, [&, taken, status](int v) {
      if (*taken || v < 14 || !status->text().contains(QLatin1String("holiday"))) return;
      *taken = true;
      QTimer::singleShot(0, &d, [&] { ok = Save(d, outDir, "decode_running.png") && ok; });
    });
  });
  seam.On("CFilenameDlg", [&](QDialog& d) {
    QTest::qWait(100);
    ok = Save(d, outDir, "filename_dialog.png") && ok;
    Click(d, "btn1006");  // "OK + Overwrite", then Yes
  });
  seam.On("COutputListDlg", [&](QDialog& d) {
    d.resize(560, 220);
    QTest::qWait(100);
    ok = Save(d, outDir, "output_list.png") && ok;
    Click(d, "btn1");
  });
  frame.OnCommand(korv::cmd::kDecode);

  // A second run where some inputs hold nothing to decode ends in the
  // summary, and leaves those inputs in the list, marked.
  WriteMime(mail + "invoice.eml", "invoice-2031.pdf", Bytes(30000, 5));
  std::ofstream(mail + "newsletter.eml")
      << "From: news@example.invalid\r\nSubject: This week\r\n\r\nNo attachment here.\r\n";
  std::ofstream(mail + "notes.txt") << "Just some notes, nothing encoded.\n";
  for (const char* name : {"invoice.eml", "newsletter.eml", "notes.txt"})
    doc.OnOpenDocument(mail + name);
  seam.On("CSummaryDlg", [&](QDialog& d) {
    d.resize(560, 300);
    QTest::qWait(100);
    ok = Save(d, outDir, "summary.png") && ok;
    Click(d, "btn1");
  });
  frame.OnCommand(korv::cmd::kDecode);
  WaitForColumns(model);
  QTest::qWait(100);
  ok = Save(frame, outDir, "main_window_after_run.png") && ok;

  fs::remove_all(demo);
  return ok && seam.AllHandled() ? 0 : 1;
}
