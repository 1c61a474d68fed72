// SPDX-License-Identifier: MIT
// Batch runs through the window: one question for many existing files.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include "gui/commands.h"
#include "gui/object_names.h"
#include "gui_fixture.h"
#include "gui_mail.h"
#include "host/message.h"
#include "support/random_bytes.h"
#include "support/scratch_dir.h"

namespace korv::test {
namespace {

namespace fs = std::filesystem;

struct ConflictCase {
  const char* label;
  const char* button;  // pressed with "Apply to all remaining" ticked
  std::vector<Answer> answers;
  bool replaced;  // the existing files hold the new bytes
  bool numbered;  // the new bytes are beside them as "name (1).bin"
  std::vector<std::string> messages;
};

class ConflictsInABatch : public GuiTest, public testing::WithParamInterface<ConflictCase> {};

// Three inputs whose outputs all exist: the first prompt's answer, given for
// all remaining, settles the other two without asking.
TEST_P(ConflictsInABatch, OnePromptSettlesEveryExistingFile) {
  const ConflictCase& c = GetParam();
  const std::vector<std::string> names{"a.bin", "b.bin", "c.bin"};
  std::vector<std::string> bytes;
  Doc().SetDecPath(dir_ + "out/");
  for (std::size_t i = 0; i < names.size(); ++i) {
    bytes.push_back(RandomBytes(4000, static_cast<uint32_t>(20 + i)));
    Write("out/" + names[i], "old " + names[i]);
    AddByDoc({Write("in/" + std::to_string(i) + ".eml", MimeMessage(names[i], bytes[i]))});
  }
  int prompts = 0;
  seam_.On("CFilenameDlg", [&](QDialog& d) {
    ++prompts;
    auto* all = d.findChild<QCheckBox*>("checkApplyAll");
    ASSERT_NE(all, nullptr);
    EXPECT_TRUE(all->isVisibleTo(&d));
    all->setChecked(true);
    EXPECT_TRUE(Click(d, c.button));
  });
  seam_.answers.assign(c.answers.begin(), c.answers.end());
  seam_.On("COutputListDlg", [](QDialog& d) { d.accept(); });
  Frame().Action(cmd::kDecode)->trigger();

  EXPECT_EQ(prompts, 1);
  EXPECT_EQ(std::count(seam_.dialogs.begin(), seam_.dialogs.end(), QStringLiteral("CFilenameDlg")),
            1);
  EXPECT_EQ(seam_.MessageTexts(), c.messages);
  std::vector<std::string> expected;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string out = dir_ + "out/" + names[i];
    EXPECT_EQ(Read(out), c.replaced ? bytes[i] : "old " + names[i]) << names[i];
    expected.push_back(names[i]);
    if (c.numbered) {
      const std::string beside = names[i].substr(0, 1) + " (1).bin";
      EXPECT_EQ(Read(dir_ + "out/" + beside), bytes[i]) << beside;
      expected.push_back(beside);
    }
  }
  std::vector<std::string> onDisk;
  for (const auto& e : fs::directory_iterator(dir_ + "out")) onDisk.push_back(e.path().filename());
  std::sort(onDisk.begin(), onDisk.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(onDisk, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Gui, ConflictsInABatch,
    testing::Values(
        ConflictCase{
            "OverwriteAll", "btn1006", {Answer::Yes}, true, false, {"Overwrite Existing File?"}},
        ConflictCase{"SkipAll", "btn2", {}, false, false, {}},
        ConflictCase{"KeepBothAll", "btn1012", {}, false, true, {}}),
    [](const testing::TestParamInfo<ConflictCase>& info) { return std::string(info.param.label); });

// Makes directory `path` unwritable even for root (the immutable flag);
// false where the file system or the privileges don't allow it.
bool MakeUnwritable(const std::string& path, bool on) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return false;
  int flags = 0;
  bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
  ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  ::close(fd);
  return ok;
}

struct ListCase {
  const char* label;
  enum { Completed, AbortedAtPrompt, AbortedMidFile, UnwritableFolder } run;
  QStringList left;  // the rows after the run, by input name and mark
};

class ListAfterARun : public GuiTest, public testing::WithParamInterface<ListCase> {};

// Only the inputs whose sections were all written whole leave the list; the
// others stay, each marked with what happened, for another F3.
TEST_P(ListAfterARun, KeepsWhatWasNotWrittenWhole) {
  const ListCase& c = GetParam();
  const bool big = c.run == ListCase::AbortedMidFile;
  const std::size_t size = big ? 4u << 20 : 3000;
  std::filesystem::create_directories(dir_ + "out");
  Doc().SetDecPath(dir_ + "out/");
  Frame().Action(cmd::kFullpath)->trigger();  // names only
  for (int i = 1; i <= 3; ++i) {
    const std::string n = std::to_string(i);
    AddByDoc({Write("in/m" + n + ".eml", MimeMessage("a" + n + ".bin", RandomBytes(size, i)))});
  }
  if (c.run == ListCase::AbortedAtPrompt) {
    Write("out/a2.bin", "old");
    seam_.On("CFilenameDlg", [](QDialog& d) { Click(d, "btn3"); });  // "&Abort Operation"
    seam_.answers = {Answer::Yes};                                   // "Abort Decoding Operation?"
  }
  if (c.run == ListCase::UnwritableFolder && !MakeUnwritable(dir_ + "out", true))
    GTEST_SKIP() << "cannot make a folder unwritable here";
  if (big) {
    seam_.answers = {Answer::No};  // "Decoding cancelled." keeps no part
    seam_.On("CDecodeDlg", [](QDialog& d) {
      auto* bar = d.findChild<QProgressBar*>("progress1007");
      auto* status = d.findChild<QLabel*>("status1008");
      auto pressed = std::make_shared<bool>(false);
      QObject::connect(bar, &QProgressBar::valueChanged, &d, [&d, status, pressed](int v) {
        if (v < 8 || *pressed || status->text() != QLatin1String("Decoding: m2.eml")) return;
        *pressed = true;
        QTimer::singleShot(0, &d, [&d] { Click(d, "btn2"); });
      });
    });
  }
  Frame().Action(cmd::kDecode)->trigger();
  if (c.run == ListCase::UnwritableFolder) MakeUnwritable(dir_ + "out", false);

  // Each entry left is marked in its status column.
  QStringList marked;
  for (int i = 0; i < Count(); ++i)
    marked << Lines()[i] + QStringLiteral("  [") + Cells(FileListModel::kStatus)[i] + ']';
  EXPECT_EQ(marked, c.left);
  EXPECT_EQ(Doc().Files().size(), static_cast<std::size_t>(c.left.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Gui, ListAfterARun,
    testing::Values(ListCase{"Completed", ListCase::Completed, {}},
                    ListCase{"AbortedAtPrompt",
                             ListCase::AbortedAtPrompt,
                             {"m2.eml  [aborted]", "m3.eml  [not decoded: the run was aborted]"}},
                    ListCase{"AbortedMidFile",
                             ListCase::AbortedMidFile,
                             {"m2.eml  [aborted]", "m3.eml  [not decoded: the run was aborted]"}},
                    ListCase{"UnwritableFolder",
                             ListCase::UnwritableFolder,
                             {"m1.eml  [failed]", "m2.eml  [failed]", "m3.eml  [failed]"}}),
    [](const testing::TestParamInfo<ListCase>& info) { return std::string(info.param.label); });

// Pressing Esc (the dialog's cancel) during one input's decode, as a user
// cancels: it is said as that, not as a file error, and the part written is
// kept only when asked for.
TEST_F(GuiTest, CancelAsksWhetherToKeepThePartWritten) {
  for (const Answer keep : {Answer::No, Answer::Yes}) {
    ScratchDir scratch;
    const std::string dir = scratch.Path();
    std::filesystem::create_directories(dir + "out");
    Doc().SetDecPath(dir + "out/");
    Doc().OnOpenDocument(Write("big.eml", MimeMessage("big.iso", RandomBytes(4u << 20, 9))));
    seam_.messages.clear();
    seam_.answers = {keep};
    seam_.On("CDecodeDlg", [](QDialog& d) {
      auto* bar = d.findChild<QProgressBar*>("progress1007");
      auto pressed = std::make_shared<bool>(false);
      QObject::connect(bar, &QProgressBar::valueChanged, &d, [&d, pressed](int v) {
        if (v < 8 || *pressed) return;
        *pressed = true;
        QTimer::singleShot(0, &d, [&d] { QTest::keyClick(&d, Qt::Key_Escape); });
      });
    });
    Frame().Action(cmd::kDecode)->trigger();

    ASSERT_EQ(seam_.messages.size(), keep == Answer::Yes ? 2u : 1u);
    const Message& m = seam_.messages[0];
    EXPECT_EQ(m.text, "Decoding cancelled.\nKeep the part written of:\n" + dir +
                          "out/big.iso\nas " + dir + "out/big.iso.partial?");
    EXPECT_NE(m.caption, kCaptionFileError);
    EXPECT_EQ(m.icon, Icon::Question);
    EXPECT_TRUE(m.defaultNo);  // Enter removes it
    if (keep == Answer::Yes) {
      EXPECT_EQ(seam_.messages[1].text,
                "The part written is kept as:\n" + dir + "out/big.iso.partial");
    }
    EXPECT_EQ(std::filesystem::exists(dir + "out/big.iso.partial"), keep == Answer::Yes);
    EXPECT_FALSE(std::filesystem::exists(dir + "out/big.iso"));
    Doc().OnNewDocument();
  }
}

// A run over several inputs ends in one summary window, each group with its
// files; a single input keeps the message box.
TEST_F(GuiTest, SeveralInputsEndInOneSummary) {
  std::filesystem::create_directories(dir_ + "out");
  Doc().SetDecPath(dir_ + "out/");
  const std::string good = Write("in/good.eml", MimeMessage("good.bin", RandomBytes(3000, 1)));
  const std::string plain = Write("in/plain.eml", "Subject: hi\r\n\r\nNo attachment.\r\n");
  const std::string junk = Write("in/junk.txt", "just some text\n");
  AddByDoc({good, plain, junk});
  std::vector<std::pair<QString, QStringList>> groups;
  QUrl opened;
  seam_.On("CSummaryDlg", [&](QDialog& d) {
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Decode Summary"));
    auto* tree = d.findChild<QTreeWidget*>("treeSummary");
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
      QTreeWidgetItem* g = tree->topLevelItem(i);
      QStringList files;
      for (int j = 0; j < g->childCount(); ++j) files << g->child(j)->text(0);
      groups.emplace_back(g->text(0), files);
    }
    Click(d, "btnFolder");
    Click(d, "btn1");
  });
  Frame().Action(cmd::kDecode)->trigger();

  EXPECT_EQ(seam_.dialogs, (std::vector<QString>{"CDecodeDlg", "CSummaryDlg"}));
  EXPECT_TRUE(seam_.messages.empty());  // no box for each input without attachments
  using Group = std::pair<QString, QStringList>;
  EXPECT_EQ(groups, (std::vector<Group>{
                        {QStringLiteral("Written (1)"), {Qs(dir_ + "out/good.bin")}},
                        {QStringLiteral("Inputs without attachments (2)"), {Qs(plain), Qs(junk)}},
                    }));
  ASSERT_EQ(seam_.opened.size(), 1u);
  EXPECT_EQ(seam_.opened[0], QUrl::fromLocalFile(Qs(dir_ + "out/")));
}

// Every window of a run opens centred on the window it belongs to: the
// progress window on the main window, a conflict's prompt on the progress
// window, the folder picker on the prompt, the summary on the main window.
TEST_F(GuiTest, DialogsOpenCentredOnTheirParent) {
  Frame().resize(900, 600);
  Frame().move(30, 20);
  std::filesystem::create_directories(dir_ + "out");
  Doc().SetDecPath(dir_ + "out/");
  Write("out/taken.bin", "old");
  const std::string mail = Write("in/taken.eml", MimeMessage("taken.bin", RandomBytes(2000, 3)));
  const std::string plain = Write("in/plain.eml", "Subject: hi\r\n\r\nNo attachment.\r\n");
  AddByDoc({mail, plain});
  // Centre offsets of each dialog from its parent's window. The platform
  // leaves room for a frame it does not draw (at most 10 by 40 pixels).
  std::vector<std::pair<QString, QPoint>> offsets;
  auto measure = [&offsets](QDialog& d) {
    QWidget* parent = d.parentWidget()->window();
    offsets.emplace_back(d.objectName(),
                         d.frameGeometry().center() - parent->frameGeometry().center());
  };
  seam_.On("CDecodeDlg", measure);
  seam_.On("CFilenameDlg", [&](QDialog& d) {
    measure(d);
    Click(d, "btn1004");  // "&Path"
    Click(d, "btn1012");  // Keep Both
  });
  seam_.On("CDirPickerDlg", [&](QDialog& d) {
    measure(d);
    d.reject();
  });
  seam_.On("CSummaryDlg", [&](QDialog& d) {
    measure(d);
    d.accept();
  });
  Frame().Action(cmd::kDecode)->trigger();

  std::vector<QString> measured;
  for (const auto& [name, offset] : offsets) {
    measured.push_back(name);
    EXPECT_LE(std::abs(offset.x()), 10) << name.toStdString();
    EXPECT_LE(std::abs(offset.y()), 40) << name.toStdString();
  }
  EXPECT_EQ(measured,
            (std::vector<QString>{"CDecodeDlg", "CFilenameDlg", "CDirPickerDlg", "CSummaryDlg"}));
}

// The progress window of a run over several files says which file of how
// many it is at and what is left, with a bar over the whole run; a run over
// one file shows none of that.
TEST_F(GuiTest, ProgressWindowShowsFileNOfM) {
  struct Seen {
    QString files, left;
    bool rowShown = false;
    int overall = -1, overallMax = 0;
  };
  for (const int inputs : {1, 3}) {
    ScratchDir scratch;
    const std::string dir = scratch.Path();
    std::filesystem::create_directories(dir + "out");
    Doc().SetDecPath(dir + "out/");
    for (int i = 1; i <= inputs; ++i) {
      const std::string n = std::to_string(i);
      std::ofstream(dir + "m" + n + ".eml", std::ios::binary)
          << MimeMessage("a" + n + ".bin", RandomBytes(3000, static_cast<uint32_t>(i)));
      Doc().OnOpenDocument(dir + "m" + n + ".eml");
    }
    std::ofstream(dir + "out/a" + std::to_string(inputs) + ".bin") << "old";
    // Asked about the last file's output: where does the window say the run is?
    Seen asked, ended;
    auto look = [](QDialog& d, Seen& seen) {
      seen.files = d.findChild<QLabel*>("files1011")->text();
      seen.left = d.findChild<QLabel*>("left1012")->text();
      seen.rowShown = d.findChild<QProgressBar*>("overall1013")->isVisibleTo(&d);
      seen.overall = d.findChild<QProgressBar*>("overall1013")->value();
      seen.overallMax = d.findChild<QProgressBar*>("overall1013")->maximum();
    };
    QPointer<QDialog> progress;
    seam_.On("CDecodeDlg", [&](QDialog& d) {
      progress = &d;
      QObject::connect(&d, &QDialog::finished, &d, [&] { look(d, ended); });
    });
    seam_.On("CFilenameDlg", [&](QDialog& d) {
      if (progress) look(*progress, asked);
      Click(d, "btn1006");  // overwrite (and Yes to the question that follows)
    });
    Frame().Action(cmd::kDecode)->trigger();
    ASSERT_TRUE(seam_.AllHandled());
    EXPECT_EQ(Count(), 0);  // every file written whole
    if (inputs == 1) {
      EXPECT_FALSE(asked.rowShown);
      continue;
    }
    EXPECT_TRUE(asked.rowShown);
    EXPECT_EQ(asked.files, QStringLiteral("File 3 of 3"));
    EXPECT_TRUE(asked.left.endsWith(QLatin1String(" left"))) << Ss(asked.left);
    EXPECT_LT(asked.overall, asked.overallMax);
    // A run through every file ends with a full bar and nothing left.
    EXPECT_EQ(ended.files, QStringLiteral("File 3 of 3"));
    EXPECT_EQ(ended.overall, ended.overallMax);
    EXPECT_EQ(ended.left, QString());
  }
}

}  // namespace
}  // namespace korv::test
