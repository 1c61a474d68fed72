// SPDX-License-Identifier: MIT
// The desktop program on a real X display (an Xvfb of the test's own) with a
// large batch, as a user meets it: 5,000 mails dropped on the window and
// decoded, then dropped again and decoded again, where every output exists
// and one answer with "Apply to all remaining" settles all 5,000. Every
// window is the real one; a robot answers the modal ones once they are on
// screen, by clicking, as a user would.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDropEvent>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/document.h"
#include "gui/commands.h"
#include "gui/korv_app.h"
#include "gui/korv_view.h"
#include "gui/main_frame.h"
#include "gui_fixture.h"
#include "gui_mail.h"
#include "private_x_server.h"
#include "support/random_bytes.h"
#include "support/scratch_dir.h"

// On a real display Qt loads the session bus library, which keeps an
// allocation to the end; in a sanitizer build that is not ours to report.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace korv::test {
namespace {

namespace fs = std::filesystem;

constexpr int kMails = 5000;

// Answers each modal window once it is on screen, through the handler for
// its object name, once for each time it is shown (the filename prompt is one
// window shown again for each question); a window it has no handler for is
// recorded and closed.
class Robot : public QObject {
 public:
  using Handler = std::function<void(QWidget&)>;

  Robot() {
    qApp->installEventFilter(this);
    connect(&timer_, &QTimer::timeout, this, &Robot::Tick);
    timer_.start(20);
  }
  ~Robot() override { qApp->removeEventFilter(this); }
  void On(const QString& name, Handler handler) { handlers_[name] = std::move(handler); }

  std::vector<QString> unexpected;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
      auto* w = static_cast<QWidget*>(watched);
      if (w->isWindow()) shown_.push_back(w);
    }
    return false;
  }

 private:
  void Tick() {
    QWidget* modal = QApplication::activeModalWidget();
    const auto it = std::find(shown_.begin(), shown_.end(), modal);
    if (modal == nullptr || it == shown_.end()) return;
    if (modal->windowHandle() == nullptr || !modal->windowHandle()->isExposed()) return;
    shown_.erase(it);
    const auto handler = handlers_.find(modal->objectName());
    if (handler != handlers_.end()) {
      handler->second(*modal);
      return;
    }
    QString what = modal->objectName();
    if (auto* text = modal->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
      what += QStringLiteral(": ") + text->text();
    unexpected.push_back(what);
    QTest::keyClick(modal, Qt::Key_Escape);
  }

  QTimer timer_;
  std::vector<QPointer<QWidget>> shown_;
  std::map<QString, Handler> handlers_;
};

void ClickOn(QWidget& window, const char* name) {
  auto* button = window.findChild<QAbstractButton*>(QString::fromLatin1(name));
  ASSERT_NE(button, nullptr) << name;
  QTest::mouseClick(button, Qt::LeftButton);
}

// Drops `paths` on the window as a file manager would.
void Drop(QWidget& window, const std::vector<std::string>& paths) {
  QMimeData data;
  QList<QUrl> urls;
  for (const std::string& p : paths) urls << QUrl::fromLocalFile(QString::fromStdString(p));
  data.setUrls(urls);
  const QPoint at = window.rect().center();
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&window, &enter);
  ASSERT_TRUE(enter.isAccepted());
  QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&window, &drop);
}

std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(RealWindow, FiveThousandMailsDecodedTwiceWithOneAnswer) {
  PrivateXServer server("1280x800x24");
  if (server.Display().empty())
    GTEST_SKIP() << "Xvfb is not installed: the test on a real window needs it "
                    "(apt-get install xvfb)";
  setenv("DISPLAY", server.Display().c_str(), 1);
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  unsetenv("WAYLAND_DISPLAY");
  static int argc = 1;
  static char name[] = "gui_window_tests";
  static char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
  InitResources();

  ScratchDir scratch;
  ASSERT_TRUE(scratch.Ok());
  const std::string& dir = scratch.Path();
  fs::create_directories(dir + "mail");
  fs::create_directories(dir + "out");
  std::vector<std::string> mails, outputs, contents;
  for (int i = 0; i < kMails; ++i) {
    char stem[32];
    std::snprintf(stem, sizeof stem, "file-%04d", i);
    contents.push_back(
        RandomBytes(100 + static_cast<std::size_t>(i % 900), static_cast<uint32_t>(i + 1)));
    mails.push_back(dir + "mail/" + stem + ".eml");
    outputs.push_back(std::string(stem) + ".bin");
    std::ofstream(mails.back(), std::ios::binary) << MimeMessage(outputs.back(), contents.back());
  }

  QuietPriority priority;
  CKorvApp korvApp(CKorvApp::Setup{nullptr, dir + "korv32.ini", &priority});
  int status = 0;
  ASSERT_TRUE(korvApp.InitInstance({}, status));
  CMainFrame& frame = korvApp.Frame();
  CKorvDoc& doc = korvApp.Doc();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
  doc.SetDecPath(dir + "out/");

  Robot robot;
  int prompts = 0;
  std::vector<int> listed;  // entries of each run's list of decoded files
  robot.On(QStringLiteral("CDecodeDlg"), [](QWidget&) {});  // it closes itself when done
  robot.On(QStringLiteral("COutputListDlg"), [&](QWidget& w) {
    listed.push_back(w.findChild<QListWidget*>(QStringLiteral("list1011"))->count());
    ClickOn(w, "btn1");
  });
  robot.On(QStringLiteral("CFilenameDlg"), [&](QWidget& w) {
    ++prompts;
    EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("label1002"))->text(),
              QStringLiteral("File already exists!"));
    auto* all = w.findChild<QCheckBox*>(QStringLiteral("checkApplyAll"));
    ASSERT_TRUE(all != nullptr && all->isVisible());
    // On the box itself: the check box is as wide as the window.
    QStyleOptionButton option;
    option.initFrom(all);
    const QRect box = all->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, all);
    QTest::mouseClick(all, Qt::LeftButton, {}, box.center());
    EXPECT_TRUE(all->isChecked());
    ClickOn(w, "btn1012");  // Keep Both
  });

  // First run: every mail is written, and the list is left empty.
  Drop(frame, mails);
  ASSERT_EQ(frame.View().Model().rowCount(), kMails);
  frame.Action(cmd::kDecode)->trigger();
  EXPECT_EQ(prompts, 0);
  EXPECT_TRUE(doc.Files().empty());
  EXPECT_EQ(frame.View().Model().rowCount(), 0);
  EXPECT_EQ(Names(dir + "out"), [&] {
    auto v = outputs;
    std::sort(v.begin(), v.end());
    return v;
  }());

  // Second run over the same mails: one prompt, answered for all remaining;
  // the first files stay, the new ones go beside them.
  Drop(frame, mails);
  ASSERT_EQ(frame.View().Model().rowCount(), kMails);
  frame.Action(cmd::kDecode)->trigger();
  EXPECT_EQ(prompts, 1);
  EXPECT_TRUE(doc.Files().empty());
  EXPECT_EQ(frame.View().Model().rowCount(), 0);
  std::vector<std::string> expected;
  for (int i = 0; i < kMails; ++i) {
    const std::string& out = outputs[static_cast<std::size_t>(i)];
    const std::string beside = out.substr(0, out.size() - 4) + " (1).bin";
    expected.push_back(out);
    expected.push_back(beside);
    const std::string& bytes = contents[static_cast<std::size_t>(i)];
    if (ReadFile(dir + "out/" + out) != bytes || ReadFile(dir + "out/" + beside) != bytes)
      ADD_FAILURE() << out << " or " << beside << " does not hold the mail's attachment";
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Names(dir + "out"), expected);
  EXPECT_EQ(listed, (std::vector<int>{kMails, kMails}));
  EXPECT_TRUE(robot.unexpected.empty()) << robot.unexpected.front().toStdString();
}

}  // namespace
}  // namespace korv::test
