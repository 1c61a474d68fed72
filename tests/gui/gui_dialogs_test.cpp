// SPDX-License-Identifier: MIT
// The dialogs one by one: filename, directory picker, line selection, output
// list, about box; and the small pieces under them.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <filesystem>
#include <fstream>

#include "decode/line_select.h"
#include "gui/about_dlg.h"
#include "gui/dir_picker_dlg.h"
#include "gui/filename_dlg.h"
#include "gui/line_select_dlg.h"
#include "gui/main_frame.h"
#include "gui/message_box.h"
#include "gui/object_names.h"
#include "gui/output_list_dlg.h"
#include "gui/pump_throttle.h"
#include "gui/qt_document_host.h"
#include "platform/byte_source.h"
#include "platform/text_input.h"
#include "script_seam.h"
#include "support/scratch_dir.h"

namespace korv::test {
namespace {

namespace fs = std::filesystem;

// The script given to seam.On runs while AskFilename is still waiting, so what it observes is
// carried out in captured locals such as stillOpen and checked once the call returns. The
// directory goes in as "/tmp/out" and comes back as "/tmp/out/", so a caller can append the name
// directly.
TEST(FilenameDlg, RefusesAnEmptyNameAndAddsTheSlash) {
  ScriptSeam seam;
  CFilenameDlg dialog(nullptr, seam);
  bool stillOpen = false;
  seam.On("CFilenameDlg", [&](QDialog& d) {
    EXPECT_EQ(d.findChild<QLabel*>("label1002")->text(), QStringLiteral("File already exists!"));
    EXPECT_FALSE(d.findChild<QWidget*>("btn1010")->isEnabled());
    d.findChild<QLineEdit*>("edit1005")->clear();
    Click(d, "btn1");
    // Read straight after the refused click: the steps that follow need a dialog that is still up
    // to type a new name into.
    stillOpen = d.isVisible();
    d.findChild<QLineEdit*>("edit1005")->setText(QStringLiteral("new.bin"));
    Click(d, "btn1006");  // "OK + Overwrite"
  });
  const FilenameAnswer answer =
      dialog.AskFilename({"File already exists!", "/tmp/out", "old.bin", true});
  EXPECT_TRUE(stillOpen);
  // One message for two clicks: the empty name caused it, and "new.bin" passed without another.
  ASSERT_EQ(seam.messages.size(), 1u);
  EXPECT_EQ(seam.messages[0].text, "Filename cannot be empty!");
  EXPECT_EQ(seam.messages[0].caption, "Error");
  EXPECT_EQ(seam.messages[0].icon, Icon::Warning);
  EXPECT_EQ(answer.result, FilenameResult::OkOverwrite);
  EXPECT_EQ(answer.directory, "/tmp/out/");
  EXPECT_EQ(answer.name, "new.bin");

  // Shown again, the same dialog starts afresh; Escape cancels, "&Abort Operation" aborts.
  seam.On("CFilenameDlg", [](QDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); });
  EXPECT_EQ(dialog.AskFilename({"p", "", "x", true}).result, FilenameResult::Cancel);
  seam.On("CFilenameDlg", [](QDialog& d) { Click(d, "btn3"); });
  EXPECT_EQ(dialog.AskFilename({"p", "", "x", true}).result, FilenameResult::Abort);
}

// Keys are sent to the box itself, so unchanged text proves that the box refuses them. The
// directory already ends in a slash, and the answer must not gain a second one.
TEST(FilenameDlg, DirectoryBoxTakesNoTyping) {
  ScriptSeam seam;
  CFilenameDlg dialog(nullptr, seam);
  seam.On("CFilenameDlg", [](QDialog& d) {
    auto* box = d.findChild<QPlainTextEdit*>("edit1003");
    box->setFocus();
    QTest::keyClicks(box, "zzz");
    EXPECT_EQ(box->toPlainText(), QStringLiteral("/srv/in/"));
    Click(d, "btn1");
  });
  const FilenameAnswer answer = dialog.AskFilename({"p", "/srv/in/", "n", true});
  EXPECT_EQ(answer.directory, "/srv/in/");
}

// A long input name is shortened in the middle, its start and its file name
// in sight, and never widens the prompt; the tool tip holds all of it.
TEST(FilenameDlg, ALongInputNameIsElidedInTheMiddle) {
  ScriptSeam seam;
  CFilenameDlg dialog(nullptr, seam);
  const std::string input = "/srv/mail/" + std::string(400, 'x') + "/message-0042.eml";
  int shortWidth = 0;
  // The short name has to come first. Its pass stores the dialog width in shortWidth, and the long
  // name's pass compares against it; the other way round the comparison would be with 0.
  for (const std::string& in : {std::string("/srv/mail/short.eml"), input}) {
    QString shown, tip;
    int width = 0;
    // Registered anew on each pass because the lambda refers to shown, tip and width, which live
    // only for one turn of the loop.
    seam.On("CFilenameDlg", [&](QDialog& d) {
      auto* label = d.findChild<QLabel*>("labelInput");
      shown = label->text();
      tip = label->toolTip();
      width = d.width();
      d.reject();
    });
    (void)dialog.AskFilename({"File already exists!", "/tmp/out/", "a.bin", true, in});
    SCOPED_TRACE(in);
    EXPECT_EQ(tip, QStringLiteral("Input file: %1\nSection: a.bin").arg(Qs(in)));
    if (in == input) {
      EXPECT_TRUE(shown.startsWith(QStringLiteral("Input file: /srv/mail/xx")));
      // U+2026 is the single ellipsis character, not three dots. Together with the checks on both
      // sides it shows that the cut falls inside the run of 400 x's.
      EXPECT_TRUE(shown.contains(QChar(0x2026)));
      EXPECT_TRUE(shown.contains(QStringLiteral("xx/message-0042.eml\nSection: a.bin")));
      EXPECT_EQ(width, shortWidth);
    } else {
      EXPECT_EQ(shown, tip);
      shortWidth = width;
    }
  }
}

// a/ holds b/ (which holds c/) and f/ (which holds only a file).
TEST(DirPickerDlg, OpensAlongThePathAndFillsFoldersLazily) {
  ScratchDir tmp;
  fs::create_directories(tmp.Path() + "a/b/c");
  fs::create_directories(tmp.Path() + "a/f");
  std::ofstream(tmp.Path() + "a/f/file.txt") << "x";
  const std::string root = tmp.Path();
  ScriptSeam seam;
  // The working directory belongs to the whole process, so it is saved here and put back at the
  // end for the tests that follow.
  const QString cwd = QDir::currentPath();
  // The last argument supplies the roots. With just the scratch directory in it, the tree has one
  // top-level item whatever drives or mounts the machine has.
  CDirPickerDlg picker(nullptr, seam, [root] { return std::vector<std::string>{root}; });
  picker.SetPath(root + "a");
  seam.On("CDirPickerDlg", [&](QDialog& d) {
    auto* tree = d.findChild<QTreeWidget*>("tree1001");
    EXPECT_EQ(d.findChild<QComboBox*>("combo1000")->currentText(), Qs(root));
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem* top = tree->topLevelItem(0);
    EXPECT_EQ(top->text(0), Qs(root));
    ASSERT_EQ(top->childCount(), 1);
    QTreeWidgetItem* a = top->child(0);
    // SetPath has opened the tree down to "a" and made it current, while its child "b" still waits
    // to be filled.
    EXPECT_EQ(tree->currentItem(), a);
    EXPECT_TRUE(a->isExpanded());
    ASSERT_EQ(a->childCount(), 2);
    QTreeWidgetItem* b = a->child(0);
    QTreeWidgetItem* f = a->child(1);
    EXPECT_EQ(b->text(0), QStringLiteral("b"));
    EXPECT_EQ(f->text(0), QStringLiteral("f"));
    EXPECT_EQ(f->childCount(), 0);  // only files: no expand button
    ASSERT_EQ(b->childCount(), 1);  // a placeholder until opened
    // A tree item needs a child to be expandable, so an unopened folder with subfolders carries
    // one blank entry. Opening "b" swaps it for "c": the count stays 1 and only the text tells the
    // two states apart.
    EXPECT_TRUE(b->child(0)->text(0).isEmpty());
    b->setExpanded(true);
    ASSERT_EQ(b->childCount(), 1);
    EXPECT_EQ(b->child(0)->text(0), QStringLiteral("c"));
    // Collapsing and reopening would leave two children if the folder were read again and its
    // entries appended.
    b->setExpanded(false);
    b->setExpanded(true);  // listed once only
    EXPECT_EQ(b->childCount(), 1);
    tree->setCurrentItem(b->child(0));
    Click(d, "btn1");
  });
  EXPECT_EQ(seam.Exec(picker), QDialog::Accepted);
  EXPECT_EQ(picker.Path(), root + "a/b/c/");
  QDir::setCurrent(cwd);
}

// The start path names a folder that was never created. Accepting without touching the tree must
// give the bare root, with nothing of "gone/" left in the path.
TEST(DirPickerDlg, MissingStartFolderShowsTheRoot) {
  ScratchDir tmp;
  const std::string root = tmp.Path();
  ScriptSeam seam;
  const QString cwd = QDir::currentPath();
  QDir::setCurrent(Qs(root));
  CDirPickerDlg picker(nullptr, seam, [root] { return std::vector<std::string>{root}; });
  picker.SetPath(root + "gone/");
  seam.On("CDirPickerDlg", [](QDialog& d) { Click(d, "btn1"); });
  EXPECT_EQ(seam.Exec(picker), QDialog::Accepted);
  EXPECT_EQ(picker.Path(), root);
  QDir::setCurrent(cwd);
}

// Answers each message with Ok at once and keeps its text in order, so the line selection model
// can complain without anything waiting for a user.
class Messages : public MessageHost {
 public:
  Answer ShowMessage(const Message& m) override {
    texts.push_back(m.text);
    return Answer::Ok;
  }
  std::vector<std::string> texts;
};

TEST(LineSelectDlg, PagesFiftyLinesAtATime) {
  std::string text;
  for (int i = 1; i <= 120; ++i) text += "line " + std::to_string(i) + "\r\n";
  TextInput input;
  input.Attach(std::make_unique<MemorySource>(text));
  Messages messages;
  LineSelectModel model(input, messages, "out.bin", CodeFormat::UU, JoinMode::AutoJoin, 0, 0,
                        false);
  ScriptSeam seam;
  CLineSelectDlg dialog(nullptr, seam);
  seam.On("CLineSelectDlg", [](QDialog& d) {
    auto* list = d.findChild<QListWidget*>("list1013");
    auto* number = d.findChild<QLabel*>("label1016");
    EXPECT_EQ(list->count(), 50);
    EXPECT_EQ(number->text(), QStringLiteral("1"));
    EXPECT_TRUE(d.findChild<QAbstractButton*>("radio1019")->isChecked());  // UUE
    Click(d, "btn1015");
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("line 51"));
    Click(d, "btn1015");
    EXPECT_EQ(list->count(), 20);
    EXPECT_EQ(number->text(), QStringLiteral("101"));
    Click(d, "btn1015");  // past the end: nothing changes
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("line 101"));
    Click(d, "btn1014");
    EXPECT_EQ(list->currentRow(), 49);
    EXPECT_EQ(number->text(), QStringLiteral("100"));
    list->setCurrentRow(6);
    EXPECT_EQ(number->text(), QStringLiteral("57"));
    Click(d, "radio1018");  // MIME
    Click(d, "btn1");
  });
  ASSERT_TRUE(dialog.Run(model));
  // The model counts from 0 and the label from 1, so label 57 is selection 56.
  EXPECT_EQ(model.LineSelection(), 56);
  EXPECT_EQ(model.Format(), CodeFormat::MIME);
  std::string line;
  // Accepting also leaves the input positioned at the chosen line, so the next read returns that
  // line itself, without its CR LF.
  ASSERT_TRUE(input.ReadLine(line));
  EXPECT_EQ(line, "line 57");
}

// The closing true asks for acceptance without a prompt, but the output name is empty, so the user
// is told once and the dialog stays for a name. The starting selection of 1 counts from 0, which
// makes "b" the line read afterwards.
TEST(LineSelectDlg, ContinueAllAcceptsAtOnceButWaitsForAName) {
  TextInput input;
  input.Attach(std::make_unique<MemorySource>("a\r\nb\r\nc\r\n"));
  Messages messages;
  LineSelectModel model(input, messages, "", CodeFormat::MIME, JoinMode::AutoJoin, 0, 1, true);
  ScriptSeam seam;
  CLineSelectDlg dialog(nullptr, seam);
  seam.On("CLineSelectDlg", [](QDialog& d) {
    d.findChild<QLineEdit*>("edit1005")->setText(QStringLiteral("x.bin"));
    Click(d, "btn1");
  });
  ASSERT_TRUE(dialog.Run(model));
  EXPECT_EQ(messages.texts, std::vector<std::string>{"You must select a filename to save to."});
  std::string line;
  ASSERT_TRUE(input.ReadLine(line));
  EXPECT_EQ(line, "b");
}

TEST(OutputListDlg, OpensEntriesAndExplainsFailures) {
  ScratchDir tmp;
  const std::string present = tmp.Path() + "here.txt";
  std::ofstream(present) << "x";
  // One entry for each outcome: a file that exists, a missing file in an existing folder, and a
  // file whose folder is missing too. The last two have different messages.
  const OutputList outputs = {present, tmp.Path() + "gone.txt", tmp.Path() + "nodir/x.txt"};
  ScriptSeam seam;
  COutputListDlg decoded(nullptr, seam, outputs, COutputListDlg::kDecoded);
  EXPECT_EQ(decoded.windowTitle(), QStringLiteral("List of Decoded Files..."));
  EXPECT_EQ(decoded.findChild<QListWidget*>("list1011")->count(), 3);
  EXPECT_EQ(COutputListDlg(nullptr, seam, outputs, COutputListDlg::kEncoded).windowTitle(),
            QStringLiteral("List of Encoded Files..."));
  EXPECT_TRUE(COutputListDlg(nullptr, seam, outputs, 0).windowTitle().isEmpty());

  decoded.OpenEntry(0);
  ASSERT_EQ(seam.opened.size(), 1u);
  EXPECT_EQ(seam.opened[0], QUrl::fromLocalFile(Qs(present)));
  EXPECT_TRUE(seam.messages.empty());
  decoded.OpenEntry(1);
  decoded.OpenEntry(2);
  // Entry 0 still exists, so it passes the file checks and reaches the seam, whose refusal
  // produces the third message.
  seam.openSucceeds = false;
  decoded.OpenEntry(0);
  EXPECT_EQ(seam.MessageTexts(),
            (std::vector<std::string>{
                "The specified file was not found.", "The specified path was not found.",
                "There is no application associated with the given filename extension."}));
  EXPECT_EQ(seam.messages[0].caption, "Error:");
  EXPECT_EQ(seam.messages[0].icon, Icon::Error);
  // Both recorded openings are entry 0, once with success and once without.
  EXPECT_EQ(seam.opened.size(), 2u);  // missing files are never handed over

  // An entry written under a relative output directory opens by its full path.
  const QString cwd = QDir::currentPath();
  QDir::setCurrent(Qs(tmp.Path()));
  // A fresh seam, because the first one now refuses to open and already holds messages.
  ScriptSeam relative;
  const OutputList written = {"here.txt"};
  COutputListDlg list(nullptr, relative, written, COutputListDlg::kDecoded);
  list.OpenEntry(0);
  list.OpenFolder(0);
  // Restored ahead of the checks, since a failing ASSERT_EQ returns from the test and would skip
  // it.
  QDir::setCurrent(cwd);
  EXPECT_TRUE(relative.messages.empty());
  ASSERT_EQ(relative.opened.size(), 2u);
  EXPECT_EQ(relative.opened[0], QUrl::fromLocalFile(Qs(present)));
  EXPECT_EQ(QDir::cleanPath(relative.opened[1].toLocalFile()), QDir::cleanPath(Qs(tmp.Path())));
}

// The script double-clicks a missing file, which must report it just as OpenEntry does, then looks
// at the list after the exit button. The dialog object outlives its closing, so the emptied list
// can still be read.
TEST(OutputListDlg, DoubleClickOpensAndExitEmptiesTheList) {
  ScratchDir tmp;
  const OutputList outputs = {tmp.Path() + "gone.bin"};
  ScriptSeam seam;
  COutputListDlg dialog(nullptr, seam, outputs, 1);
  seam.On("COutputListDlg", [](QDialog& d) {
    auto* list = d.findChild<QListWidget*>("list1011");
    list->setCurrentRow(0);
    DoubleClick(*list, 0);
    Click(d, "btn1");
    EXPECT_EQ(list->count(), 0);
  });
  EXPECT_EQ(seam.Exec(dialog), QDialog::Accepted);
  EXPECT_EQ(seam.MessageTexts(), std::vector<std::string>{"The specified file was not found."});
}

TEST(AboutDlg, ContactTextIsReadOnly) {
  CAboutDlg about(nullptr);
  EXPECT_EQ(about.windowTitle(), QStringLiteral("About..."));
  auto* contact = about.findChild<QPlainTextEdit*>("edit1020");
  ASSERT_NE(contact, nullptr);
  const QString before = contact->toPlainText();
  // Three newlines mean four lines of text. This also keeps the comparison below from passing on
  // an empty box.
  EXPECT_EQ(before.count(QLatin1Char('\n')), 3);
  QTest::keyClicks(contact, "typed");
  EXPECT_EQ(contact->toPlainText(), before);
}

// About names the release the package carries, not the title's beta.
TEST(AboutDlg, ShowsTheReleaseVersionAndDate) {
  CAboutDlg about(nullptr);
  auto* version = about.findChild<QLabel*>("version");
  auto* released = about.findChild<QLabel*>("released");
  ASSERT_NE(version, nullptr);
  ASSERT_NE(released, nullptr);
  // Checks just the first line; the newline in the expected text makes sure nothing follows the
  // version there.
  EXPECT_TRUE(version->text().startsWith(QStringLiteral(" Korvane32 " KORV_VERSION "\n")));
  EXPECT_EQ(released->text(), QStringLiteral("Released: " KORV_RELEASE_DATE));
}

TEST(MessageBoxes, ButtonsIconsAndAnswers) {
  struct Case {
    Buttons buttons;
    QMessageBox::StandardButtons expected;
    QMessageBox::StandardButton defaultButton;
  };
  for (const Case& c :
       {Case{Buttons::Ok, QMessageBox::Ok, QMessageBox::Ok},
        Case{Buttons::OkCancel, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok},
        Case{Buttons::YesNo, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes},
        Case{Buttons::YesNoCancel, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
             QMessageBox::Yes}}) {
    QMessageBox box;
    const Message m{"Overwrite Existing File?", "Confirm?", c.buttons, Icon::Question};
    SetUpMessageBox(box, m);
    EXPECT_EQ(box.standardButtons(), c.expected);
    // QMessageBox hands out its default button as a pointer; standardButton turns it back into the
    // enum value to compare.
    EXPECT_EQ(box.standardButton(box.defaultButton()), c.defaultButton);
    EXPECT_EQ(box.windowTitle(), QStringLiteral("Confirm?"));
    EXPECT_EQ(box.icon(), QMessageBox::Question);
  }
  QMessageBox box;
  const Message m{"Abort Decoding Operation?", "Confirm?", Buttons::YesNo, Icon::Question};
  SetUpMessageBox(box, m);
  // Queued before exec because exec blocks; the zero timer fires once its event loop runs, and the
  // click ends it.
  QTimer::singleShot(0, &box, [&box] { box.button(QMessageBox::No)->click(); });
  box.exec();
  EXPECT_EQ(AnswerFor(box, m), Answer::No);
}

// Saved values are left, top, right and bottom, so 10 to 410 gives a width of 400. With -1s or a
// right edge left of the left one, half the screen is used: 960x540 with its corner at 480,270.
// Half of 640x480 would be 320x240, but the size does not drop below 400x300, and the corner is
// half of that, 200,150.
TEST(Placement, SavedRectangleOrHalfTheScreen) {
  EXPECT_EQ(InitialPlacement({10, 20, 410, 320}, QSize(1920, 1080)), QRect(10, 20, 400, 300));
  EXPECT_EQ(InitialPlacement({-1, -1, -1, -1}, QSize(1920, 1080)), QRect(480, 270, 960, 540));
  EXPECT_EQ(InitialPlacement({5, 5, 0, 300}, QSize(1920, 1080)), QRect(480, 270, 960, 540));
  EXPECT_EQ(InitialPlacement({-1, -1, -1, -1}, QSize(640, 480)), QRect(200, 150, 400, 300));
}

TEST(PumpThrottle, ReadsTheClockRarelyAndPumpsAtMostEvery15ms) {
  // Static, so the clock lambda can reach them without capturing anything.
  static PumpThrottle::TimePoint now{};
  static int reads = 0;
  PumpThrottle throttle([] {
    ++reads;
    return now;
  });
  now += std::chrono::seconds(1);
  int due = 0;
  // One clock reading per kCheckEvery calls, hence 10 readings for ten times as many.
  for (int i = 0; i < PumpThrottle::kCheckEvery * 10; ++i) due += throttle.Due() ? 1 : 0;
  EXPECT_EQ(reads, 10);
  EXPECT_EQ(due, 1);  // the clock stood still after the first pump
  // 16 ms is just past the 15 ms limit, but a full round of kCheckEvery calls is needed before the
  // clock is read again. due carries on from 1.
  now += std::chrono::milliseconds(16);
  for (int i = 0; i < PumpThrottle::kCheckEvery; ++i) due += throttle.Due() ? 1 : 0;
  EXPECT_EQ(due, 2);
}

// The wildcard "*.*" would miss names without a dot, so it becomes "*". Upper-case patterns gain a
// lower-case twin for file systems that tell case apart. The description keeps its own
// parentheses, and the usable patterns follow in a second pair.
TEST(FileFilters, DescriptionsKeptPatternsMadeUsable) {
  EXPECT_EQ(QtFilterText({"All Files (*.*)", "*.*"}), QStringLiteral("All Files (*.*) (*)"));
  EXPECT_EQ(QtFilterText({"Text Doc. (*.txt;*.bat)", "*.TXT;*.BAT"}),
            QStringLiteral("Text Doc. (*.txt;*.bat) (*.TXT *.txt *.BAT *.bat)"));
}

}  // namespace
}  // namespace korv::test
