// SPDX-License-Identifier: MIT
// A decode at a lowered priority runs its work on a thread of its own: the
// progress dialog must still show every step and its buttons must still reach
// the work, while the window's thread keeps its own priority.
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <random>

#include "gui/commands.h"
#include "gui_fixture.h"

namespace korv::test {
namespace {

namespace fs = std::filesystem;

std::string UuSection(const std::string& name, std::size_t lines, unsigned seed) {
  std::mt19937 gen(seed);
  std::string s = "begin 644 " + name + "\n";
  for (std::size_t i = 0; i < lines; ++i) {
    s += 'M';
    for (int j = 0; j < 60; ++j) s += static_cast<char>('!' + gen() % 64);
    s += '\n';
  }
  return s + "`\nend\n";
}

TEST_F(GuiTest, LoweredPriorityDecodeStillShowsProgressAndTakesItsButtons) {
  constexpr std::size_t kLines = 60000;  // about 2.7 MB of output each
  const std::string m1 = Write("in/m1.uue", UuSection("a1.bin", kLines, 1));
  const std::string m2 = Write("in/m2.uue", UuSection("a2.bin", kLines, 2));
  Doc().SetDecPath(dir_ + "out/");
  fs::create_directories(dir_ + "out");
  Doc().SetPriority(2);       // "(7) &Below Normal"
  Doc().ToggleCloseDialog();  // stay open with "Done!"
  AddByDoc({m1, m2});

  int highest = 0;
  QString finalStatus;
  seam_.On("CDecodeDlg", [&](QDialog& d) {
    auto* bar = d.findChild<QProgressBar*>("progress1007");
    auto* status = d.findChild<QLabel*>("status1008");
    auto* done = d.findChild<QPushButton*>("btn2");
    auto pressed = std::make_shared<bool>(false);
    QObject::connect(bar, &QProgressBar::valueChanged, &d, [&, status, pressed](int v) {
      if (v > highest) highest = v;
      if (v >= 8 && !*pressed && status->text() == QLatin1String("Decoding: m1.uue")) {
        *pressed = true;
        Click(d, "btn1");  // while the work waits for this step to be shown
      }
    });
    auto* poll = new QTimer(&d);
    QObject::connect(poll, &QTimer::timeout, &d, [&, done, status] {
      if (done->text() != QLatin1String("Done!")) return;
      finalStatus = status->text();
      done->click();
    });
    poll->start(20);
  });
  seam_.On("COutputListDlg", [](QDialog& d) { Click(d, "btn1"); });
  Frame().Action(cmd::kDecode)->trigger();

  EXPECT_EQ(finalStatus.toStdString(),
            "Decode Operation Ended! 1 file written, 1 kept as .partial");
  EXPECT_GE(highest, 8);
  // The skipped section is kept only under its .partial name.
  EXPECT_FALSE(fs::exists(dir_ + "out/a1.bin"));
  EXPECT_GT(fs::file_size(dir_ + "out/a1.bin.partial"), 0u);
  EXPECT_LT(fs::file_size(dir_ + "out/a1.bin.partial"), kLines * 45);
  EXPECT_EQ(fs::file_size(dir_ + "out/a2.bin"), kLines * 45);
}

}  // namespace
}  // namespace korv::test
