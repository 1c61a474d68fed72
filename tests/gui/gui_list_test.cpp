// SPDX-License-Identifier: MIT
// The main window's file list: drops, editing, the context menu, the status
// panes, renaming by double click, and menu 128 itself.
#include <gmock/gmock.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QTest>
#include <QToolBar>
#include <QUrl>
#include <cstdlib>

#include "gui/commands.h"
#include "gui/object_names.h"
#include "gui_fixture.h"

namespace korv::test {
namespace {

using FileList = std::vector<std::string>;

TEST_F(GuiTest, DroppedFilesJoinTheListAndTheCounters) {
  const std::string a = Write("in/a.txt", "a");
  const std::string b = Write("in/b.txt", "b");
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(Qs(a)), QUrl::fromLocalFile(Qs(b))});
  // The enter event goes first and must be accepted, because in a real drag Qt delivers a drop
  // only to a window that accepted the drag.
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&Frame(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&Frame(), &drop);

  // Files() holds the document's paths, Lines() the texts shown in the window. They are compared
  // separately because they may differ, as they do at the end of this test.
  EXPECT_EQ(Doc().Files(), (FileList{a, b}));
  EXPECT_EQ(Lines(), (QStringList{Qs(a), Qs(b)}));
  Select(1);
  EXPECT_EQ(Frame().findChild<QLabel*>("pane59142")->text(), QStringLiteral("Tot: 2"));
  // "Sel: 1" is the number of selected rows, not the index; selecting any single row would give
  // the same text.
  EXPECT_EQ(Frame().findChild<QLabel*>("pane59143")->text(), QStringLiteral("Sel: 1"));

  // "Display &Fullpath" off shows bare names; the list still holds full paths.
  Frame().Action(cmd::kFullpath)->trigger();
  EXPECT_EQ(Lines(), (QStringList{"a.txt", "b.txt"}));
  EXPECT_FALSE(Frame().Action(cmd::kFullpath)->isChecked());
  EXPECT_EQ(Doc().Files(), (FileList{a, b}));
}

// A file already listed is not listed again, whatever path names it: the
// same path, a detour through "..", or a symbolic link.
TEST_F(GuiTest, AFileAlreadyListedIsNotAddedAgain) {
  const std::string a = Write("in/a.txt", "a");
  const std::string b = Write("in/b.txt", "b");
  // The slash is kept: ".../in/a.txt" gives ".../in/", so names can be appended directly.
  const std::string in = a.substr(0, a.rfind('/') + 1);
  const std::string link = in + "link.txt";
  // Without the link the third name below would just be a missing file, and the test would prove
  // nothing about links.
  ASSERT_EQ(::symlink(a.c_str(), link.c_str()), 0);
  AddByDoc({a, b});
  AddByDoc({a, in + "../in/a.txt", link, b});
  // All four names lead to a or b, so the second call adds nothing, and the entries keep the paths
  // they were first added with.
  EXPECT_EQ(Doc().Files(), (FileList{a, b}));
  EXPECT_EQ(Lines(), (QStringList{Qs(a), Qs(b)}));
}

// A dropped maildir adds its messages in name order (tmp/ left out); any
// other folder the files directly in it.
TEST_F(GuiTest, DroppedMaildirAddsItsMessages) {
  // The message in cur/ has the later name and the one in new/ the earlier. Taking cur/ first and
  // appending new/ would give the wrong order, so the names have to be sorted across both folders.
  const std::string second = Write("Maildir/cur/1700000002.M2.host:2,S", "2");
  const std::string first = Write("Maildir/new/1700000001.M1.host", "1");
  Write("Maildir/tmp/1700000003.M3.host", "3");
  const std::string plain = Write("notes/a.txt", "a");
  // A file one level further down, which must not be picked up.
  Write("notes/sub/deeper.txt", "d");
  QMimeData data;
  data.setUrls(
      {QUrl::fromLocalFile(Qs(dir_ + "Maildir")), QUrl::fromLocalFile(Qs(dir_ + "notes"))});
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&Frame(), &enter);
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&Frame(), &drop);
  // Sorting stays within each dropped folder: the maildir's two messages come first because that
  // folder was dropped first, then the single file from notes/.
  EXPECT_EQ(Doc().Files(), (FileList{first, second, plain}));
}

// A new window must fill its panes and title by itself, before any change to the list has called
// for an update.
TEST_F(GuiTest, EmptyListCountsZero) {
  EXPECT_EQ(Frame().findChild<QLabel*>("pane59142")->text(), QStringLiteral("Tot: 0"));
  EXPECT_EQ(Frame().findChild<QLabel*>("pane59143")->text(), QStringLiteral("Sel: 0"));
  EXPECT_EQ(Frame().windowTitle(), QStringLiteral("Korvane32 v4.0 beta-3"));
}

TEST_F(GuiTest, MoveUpAndDownWrapAroundTheEnds) {
  AddByDoc({"/x/1", "/x/2", "/x/3"});
  SetCurrent(0);
  // Moving the first entry up takes it to the end and shifts the others by one, so {1, 2, 3}
  // becomes {2, 3, 1}. Swapping the two ends would give {3, 2, 1} instead.
  Frame().Action(cmd::kMoveUp)->trigger();
  EXPECT_EQ(Doc().Files(), (FileList{"/x/2", "/x/3", "/x/1"}));
  EXPECT_EQ(Lines(), (QStringList{"/x/2", "/x/3", "/x/1"}));
  EXPECT_TRUE(IsSelected(2));

  // The caret follows the moved entry, so it moves on down from the end to the top.
  Frame().Action(cmd::kMoveDown)->trigger();
  EXPECT_EQ(Doc().Files(), (FileList{"/x/1", "/x/2", "/x/3"}));
  EXPECT_EQ(Lines(), (QStringList{"/x/1", "/x/2", "/x/3"}));
  EXPECT_EQ(View().CurrentRow(), 0);

  // One entry: nothing moves.
  Frame().OnCommand(cmd::kNew);
  AddByDoc({"/x/only"});
  Frame().Action(cmd::kMoveDown)->trigger();
  EXPECT_EQ(Doc().Files(), (FileList{"/x/only"}));
}

TEST_F(GuiTest, CutAccumulatesAndPasteInsertsAfterTheCaret) {
  AddByDoc({"/x/a", "/x/b", "/x/c", "/x/d", "/x/e"});
  EXPECT_FALSE(Frame().Action(cmd::kPaste)->isEnabled());
  Select(1);
  Select(3);
  Frame().Action(cmd::kCut)->trigger();
  List().clearSelection();
  // With b and d cut, the list is a, c, e, so row 2 is now e. The old selection is cleared first
  // so that only e is cut this time.
  Select(2);  // now "/x/e"
  Frame().Action(cmd::kCut)->trigger();
  // The second cut adds to the buffer instead of replacing it, and the buffer keeps the order of
  // the cuts: b and d, then e.
  EXPECT_EQ(View().PrivateBuffer(), (FileList{"/x/b", "/x/d", "/x/e"}));
  EXPECT_EQ(Doc().Files(), (FileList{"/x/a", "/x/c"}));
  EXPECT_TRUE(Frame().Action(cmd::kPaste)->isEnabled());

  List().clearSelection();
  SetCurrent(0);
  // The caret is on row 0, so the three entries go in as rows 1 to 3 and push c down to row 4.
  // They end up selected, and the buffer is emptied, which disables Paste again.
  Frame().Action(cmd::kPaste)->trigger();
  EXPECT_EQ(Doc().Files(), (FileList{"/x/a", "/x/b", "/x/d", "/x/e", "/x/c"}));
  EXPECT_EQ(Lines(), (QStringList{"/x/a", "/x/b", "/x/d", "/x/e", "/x/c"}));
  EXPECT_EQ(SelectedRows(), (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(View().PrivateBuffer().empty());
  EXPECT_FALSE(Frame().Action(cmd::kPaste)->isEnabled());
}

// An empty list has no row to insert after, so the pasted entry must become row 0 and be selected
// like any other paste.
TEST_F(GuiTest, PasteIntoAnEmptyListStartsAtTheTop) {
  AddByDoc({"/x/a"});
  Select(0);
  View().Cut();
  ASSERT_EQ(Count(), 0);
  View().Paste();
  EXPECT_EQ(Doc().Files(), (FileList{"/x/a"}));
  EXPECT_EQ(SelectedRows(), (std::vector<int>{0}));
}

TEST_F(GuiTest, NewClearAsksFirstAndKeepsTheCutBuffer) {
  AddByDoc({"/x/a", "/x/b", "/x/c"});
  Select(0);
  View().Cut();
  // Only the first question is answered No. The second trigger below finds no scripted answer left
  // and takes the first button.
  seam_.answers = {Answer::No};
  Frame().Action(cmd::kNew)->trigger();
  ASSERT_EQ(seam_.messages.size(), 1u);
  // The count is that of the list at this moment: three were added and one was cut, so it says 2.
  EXPECT_EQ(seam_.messages[0].text,
            "Remove all 2 files from the list?\nThe files themselves stay on disk.");
  // No is the preset button, so pressing Enter without reading does not clear the list.
  EXPECT_TRUE(seam_.messages[0].defaultNo);
  EXPECT_EQ(Doc().Files(), (FileList{"/x/b", "/x/c"}));
  Frame().Action(cmd::kNew)->trigger();  // the script's first button: Yes
  EXPECT_TRUE(Doc().Files().empty());
  EXPECT_EQ(Count(), 0);
  // The entry cut before the list was cleared can still be pasted, so clearing the list leaves the
  // cut buffer alone.
  View().Paste();
  EXPECT_EQ(Doc().Files(), (FileList{"/x/a"}));
}

TEST_F(GuiTest, DeleteKeyRemovesTheSelection) {
  AddByDoc({"/x/a", "/x/bb", "/x/ccc"});
  Select(0);
  // Rows 0 and 2 are not adjacent. Once row 0 is gone the entry from row 2 sits at row 1, so a
  // removal that did not allow for the shift would miss it.
  Select(2);
  // The key is sent to the list itself, because Delete is bound there and not to the whole window.
  QTest::keyClick(&List(), Qt::Key_Delete);
  EXPECT_EQ(Doc().Files(), (FileList{"/x/bb"}));
  EXPECT_EQ(Lines(), (QStringList{"/x/bb"}));
  EXPECT_GT(View().MaxTextWidth(), 0);

  Select(0);
  QTest::keyClick(&List(), Qt::Key_Delete);
  EXPECT_TRUE(Doc().Files().empty());
  // The widest text is measured again after a removal: it stays above 0 while an entry is left and
  // falls back to 0 with the last one.
  EXPECT_EQ(View().MaxTextWidth(), 0);
  // Without a selection the key does nothing.
  AddByDoc({"/x/a"});
  List().clearSelection();
  QTest::keyClick(&List(), Qt::Key_Delete);
  EXPECT_EQ(Doc().Files(), (FileList{"/x/a"}));
}

TEST_F(GuiTest, ContextMenuGraysWhatCannotRun) {
  // The clipboard is shared with other tests and programs, so it is emptied first; text left on it
  // would enable Decode Clipboard.
  QGuiApplication::clipboard()->clear();
  auto enabled = [](QMenu& menu, int id) {
    return menu.findChild<QAction*>(ObjName("ctx", id))->isEnabled();
  };
  std::unique_ptr<QMenu> menu = View().BuildContextMenu();
  EXPECT_FALSE(enabled(*menu, cmd::kCut));
  EXPECT_FALSE(enabled(*menu, cmd::kPaste));
  EXPECT_FALSE(enabled(*menu, cmd::kClearBuffer));
  EXPECT_FALSE(enabled(*menu, cmd::kDecodeClipboard));
  // Delete stays enabled even with an empty list, where it simply has nothing to do.
  EXPECT_TRUE(enabled(*menu, cmd::kDelete));

  AddByDoc({"/x/a", "/x/b"});
  Select(0);
  View().Cut();
  QGuiApplication::clipboard()->setText(QStringLiteral("text"));
  // The menu is built anew because the first one keeps the states it was built with. Now one entry
  // is left in the list, one is in the buffer and the clipboard holds text, so the four items that
  // were gray are enabled.
  menu = View().BuildContextMenu();
  EXPECT_TRUE(enabled(*menu, cmd::kCut));
  EXPECT_TRUE(enabled(*menu, cmd::kPaste));
  EXPECT_TRUE(enabled(*menu, cmd::kClearBuffer));
  EXPECT_TRUE(enabled(*menu, cmd::kDecodeClipboard));
  EXPECT_TRUE(Frame().Action(cmd::kDecodeClipboard)->isEnabled());

  // The main menu's images and keys, shown for reference.
  QAction* add = menu->findChild<QAction*>(ObjName("ctx", cmd::kAddFiles));
  EXPECT_FALSE(add->icon().isNull());
  EXPECT_EQ(add->shortcut(), QKeySequence(Qt::Key_F2));
  // This menu's copy of the key is limited to its own widget. With two window-wide actions on F2,
  // Qt would call the key ambiguous and run neither.
  EXPECT_EQ(add->shortcutContext(), Qt::WidgetShortcut);
  EXPECT_EQ(menu->findChild<QAction*>(ObjName("ctx", cmd::kDelete))->shortcut(),
            QKeySequence(Qt::Key_Delete));

  // Its items run the commands: "Clear &Buffer".
  menu->findChild<QAction*>(ObjName("ctx", cmd::kClearBuffer))->trigger();
  EXPECT_TRUE(View().PrivateBuffer().empty());
  // Leaves no text on the clipboard for the tests that follow.
  QGuiApplication::clipboard()->clear();
}

// The details of a mail with a winmail.dat, and of a TNEF file of its own,
// name the files the container holds.
TEST_F(GuiTest, DetailsNameTheFilesAWinmailDatHolds) {
  // The script writes the sample files into the scratch directory when the test runs. If the
  // command fails for whatever reason, the test is skipped rather than failed.
  if (std::system(
          ("cd '" + dir_ + "' && python3 '" KORV_TEST_DATA "/tnef/make_tnef.py' . >/dev/null 2>&1")
              .c_str()) != 0)
    GTEST_SKIP() << "python3 is needed for the fixtures";
  const std::string mail = dir_ + "in/several.eml";
  const std::string bare = dir_ + "in/embedded.dat";
  AddByDoc({mail, bare});
  DoubleClick(List(), 0);
  // The file is examined in the background, so the box does not open inside the double-click. The
  // wait runs the event loop for up to 20 seconds and ends as soon as a message is there.
  ASSERT_TRUE(QTest::qWaitFor([this] { return !seam_.messages.empty(); }, 20000));
  // Only the end of the text is compared, because it begins with the path in the scratch directory
  // and the size of the generated file.
  EXPECT_THAT(seam_.messages[0].text,
              ::testing::EndsWith("1 encoded section:\n\nMIME  winmail.dat  1/1 parts, complete"
                                  "\n    holds  notes.txt\n    holds  image.bin"
                                  "\n    holds  REPORT.PDF"));
  DoubleClick(List(), 1);
  // The first message is still in the list, so the second wait has to look for more than one.
  ASSERT_TRUE(QTest::qWaitFor([this] { return seam_.messages.size() > 1; }, 20000));
  // A container that is a file by itself is not split into parts, so its line has no "1/1 parts,
  // complete".
  EXPECT_THAT(seam_.messages[1].text,
              ::testing::EndsWith("\n\nTNEF  embedded.dat\n    holds  Meeting notes.eml"
                                  "\n    holds  notes.txt"));
}

// A double-click or Enter on an entry shows what the file holds and leaves it
// as it is on disk.
TEST_F(GuiTest, DoubleClickAndEnterShowWhatTheFileHolds) {
  // The data line starts with "&", which is 38 - 32 = 6 in uuencoding, the six bytes of "hello"
  // and its newline. The whole post is 13 + 20 + 10 + 2 + 4 = 49 bytes, the size expected in the
  // box.
  const std::string post =
      Write("post.txt", "From a post\n\nbegin 644 hello.txt\n&:&5L;&\\*\n`\nend\n");
  const std::string plain = Write("plain.txt", "Nothing encoded here.\n");
  AddByDoc({post, plain});
  // Asked before the files were read, the box opens once the first is.
  DoubleClick(List(), 0);
  ASSERT_TRUE(QTest::qWaitFor([this] { return !seam_.messages.empty(); }, 20000));
  ASSERT_EQ(seam_.messages.size(), 1u);
  EXPECT_EQ(seam_.messages[0].caption, "File Details");
  EXPECT_EQ(seam_.messages[0].icon, Icon::Information);
  EXPECT_EQ(seam_.messages[0].text,
            post + "\n49 bytes\n\n1 encoded section:\n\nUU  hello.txt  1/1 parts, complete");

  // Enter acts on the current entry, so the caret is moved to the second row first.
  List().setCurrentIndex(List().model()->index(1, 0));
  QTest::keyClick(&List(), Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([this] { return seam_.messages.size() > 1; }, 20000));
  ASSERT_EQ(seam_.messages.size(), 2u);
  EXPECT_EQ(seam_.messages[1].text, plain + "\n22 bytes\n\nNo encoded data found.");
  // The post is read back and compared in full, since showing the details must not decode it or
  // write to it.
  EXPECT_EQ(Read(post), "From a post\n\nbegin 644 hello.txt\n&:&5L;&\\*\n`\nend\n");
  EXPECT_EQ(Doc().Files(), (FileList{post, plain}));
  EXPECT_TRUE(seam_.dialogs.empty());  // no rename prompt
}

TEST_F(GuiTest, RenameCommandRenamesOrReportsFailure) {
  const std::string a = Write("a.txt", "A");
  Write("taken.txt", "T");
  Frame().Action(cmd::kFullpath)->trigger();  // names only
  AddByDoc({a});
  // Registers a handler for the next prompt and then runs the command. The handler checks the
  // offered name, types the new one and clicks the OK button, so each call is one complete rename.
  auto rename = [this](const char* name) {
    seam_.On("CFilenameDlg", [name](QDialog& d) {
      EXPECT_EQ(d.findChild<QLabel*>("label1002")->text(),
                QStringLiteral("Rename/Move the selected file..."));
      auto* edit = d.findChild<QLineEdit*>("edit1005");
      // The prompt offers only the name, without the folder.
      EXPECT_EQ(edit->text(), QStringLiteral("a.txt"));
      edit->setText(QString::fromLatin1(name));
      Click(d, "btn1");
    });
    Frame().OnCommand(cmd::kRename);
  };

  // The name is in use, so the rename must fail: the other file keeps its content, and the entry
  // keeps its old path.
  rename("taken.txt");
  ASSERT_EQ(seam_.messages.size(), 1u);
  EXPECT_EQ(seam_.messages[0].text, "Error renaming file:\n" + a + "\ntarget exists");
  EXPECT_EQ(seam_.messages[0].caption, "Rename Failed!");
  EXPECT_EQ(Read(dir_ + "taken.txt"), "T");
  EXPECT_EQ(Doc().Files(), (FileList{a}));

  rename("b.txt");
  EXPECT_EQ(Read(dir_ + "b.txt"), "A");
  EXPECT_EQ(Doc().Files(), (FileList{dir_ + "b.txt"}));
  EXPECT_EQ(Lines(), (QStringList{Qs(dir_ + "b.txt")}));  // the full path until the next refill
  // A refill writes each line again by the current setting, which was switched to names only at
  // the start of the test.
  View().RefillList();
  EXPECT_EQ(Lines(), (QStringList{"b.txt"}));
  // Fails if a registered handler was never run, that is, if one of the renames opened no prompt.
  EXPECT_TRUE(seam_.AllHandled());
}

// Menu 128 as the user sees it, item by item ("-" is a separator).
TEST_F(GuiTest, MenuHoldsEveryItemInOrder) {
  // A lambda cannot name itself, so the function object is declared first and captured by
  // reference; it has to stay in scope for as long as the walk runs.
  std::function<void(QMenu*, QStringList&, const QString&)> walk =
      [&walk](QMenu* menu, QStringList& out, const QString& indent) {
        for (QAction* a : menu->actions()) {
          if (a->isSeparator()) {
            out << indent + "-";
          } else if (a->menu() != nullptr) {
            out << indent + a->text();
            // Each level adds two spaces, so the expected list shows the nesting as well as the
            // order.
            walk(a->menu(), out, indent + "  ");
          } else {
            // The menu shows the key after the text.
            const QKeySequence key = a->shortcut();
            // shortcut() gives only the first key of an action. Add File(s) also answers to
            // Ctrl+O, but the menu shows F2.
            out << indent + a->text() + (key.isEmpty() ? QString() : "\t" + key.toString());
          }
        }
      };
  QStringList items;
  for (QAction* top : Frame().menuBar()->actions()) {
    items << top->text();
    walk(top->menu(), items, "  ");
  }
  // The Recent Files submenu is part of the order too. A new window has opened nothing yet, so
  // "(none)" stands where the files would be.
  const QStringList expected = {"&File",
                                "  &New/Clear\tCtrl+N",
                                "  -",
                                "  &Add File(s)\tF2",
                                "  Add &Mailbox...",
                                "  &Decode\tF3",
                                "  &Encode\tF4",
                                "  -",
                                "  Decode Clipboard\tF5",
                                "  Encode Clipboard\tF6",
                                "  -",
                                "  &Recent Files",
                                "    (none)",
                                "    -",
                                "    &Clear Recent Files",
                                "  -",
                                "  E&xit\tCtrl+Q",
                                "&Edit",
                                "  &Cut\tCtrl+X",
                                "  &Paste\tCtrl+V",
                                "  &Delete\tDel",
                                "  Clear &Buffer",
                                "  -",
                                "  Move &Up",
                                "  Move D&own",
                                "  -",
                                "  Deselect &All",
                                "  -",
                                "  File &Details...",
                                "  &Rename/Move File...",
                                "&CodeFormat",
                                "  &MIME (Base 64)",
                                "  &UUD / UUE",
                                "  &XXD / XXE",
                                "  BtoA / &AtoB",
                                "  &Binhex",
                                "  &yEnc",
                                "&Options",
                                "  &Decoding",
                                "    &Set Default Directory",
                                "    C&lear Default Directory",
                                "    &Fast Decoding (MIME, UU, XX)",
                                "    -",
                                "    Auto Detect -- &1",
                                "    Auto Detect -- &2",
                                "    &Manual - No Detecting",
                                "    -",
                                "    &Auto Join Sections",
                                "    &No Joining Sections",
                                "    &Join all attachments",
                                "    -",
                                "    &Confirm Joining Sections",
                                "    -",
                                "    Use &Default Filename",
                                "    &Empty Clipboard",
                                "    Validate File(s) for CR/LF",
                                "    -",
                                "    &Keep Containers (winmail.dat)",
                                "    Save winmail.dat &Body",
                                "  &Encoding",
                                "    &Set Default Directory",
                                "    C&lear Default Directory",
                                "    -",
                                "    Save All to &One File",
                                "    Save Files &Individually",
                                "    -",
                                "    Use &Default Filename",
                                "  -",
                                "  &Close dialog on done",
                                "  Show output files",
                                "  Display &Fullpath",
                                "  -",
                                "  (4) &Idle State",
                                "  &Priorities",
                                "    (1) &Idle",
                                "    (6) &Lowest",
                                "    (7) &Below Normal",
                                "    (8) &Normal",
                                "    (9) &Above Normal",
                                "    (10) &Highest",
                                "    (15) &Time Critical",
                                "  -",
                                "  &Save Settings",
                                "&View",
                                "  &Toolbar",
                                "  &Status Bar",
                                "&Help",
                                "  &About...",
                                "  &Contents\tF1"};
  // The whole list is compared at once, so an item that is missing, added or moved fails the test.
  EXPECT_EQ(items, expected);
}

// The toolbar shares its actions with the menu, so the order is read from its tool tips, and the
// keys are checked on the frame's actions.
TEST_F(GuiTest, ToolbarOrderTipsAndKeys) {
  QStringList tips;
  for (QAction* a : Frame().findChild<QToolBar*>("toolbar128")->actions())
    tips << (a->isSeparator() ? QStringLiteral("-") : a->toolTip());
  EXPECT_EQ(tips, (QStringList{"Add File(s)", "Decode File(s)", "Encode File(s)", "-",
                               "Decode from clipboard", "Encode to clipboard", "-", "Move file up",
                               "Move file down", "New", "About"}));
  EXPECT_EQ(Frame().Action(cmd::kDecode)->statusTip(),
            QStringLiteral("Decode File(s) in file list or a single file"));
  // The order of the keys matters: the first is the one shown in the menu, the others work without
  // being shown.
  EXPECT_EQ(Frame().Action(cmd::kCut)->shortcuts(),
            (QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_X),
                                 QKeySequence(Qt::SHIFT | Qt::Key_Delete)}));
  EXPECT_EQ(Frame().Action(cmd::kDecodeClipboard)->shortcut(), QKeySequence(Qt::Key_F5));
  // The keys of every desktop program as well.
  EXPECT_EQ(Frame().Action(cmd::kNew)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_N));
  EXPECT_EQ(Frame().Action(cmd::kHelp)->shortcut(), QKeySequence(Qt::Key_F1));
  EXPECT_EQ(Frame().Action(cmd::kExit)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
  EXPECT_EQ(Frame().Action(cmd::kAddFiles)->shortcuts(),
            (QList<QKeySequence>{QKeySequence(Qt::Key_F2), QKeySequence(Qt::CTRL | Qt::Key_O)}));
  // The list's own key, shown in the menu; bound only there.
  EXPECT_EQ(Frame().Action(cmd::kDelete)->shortcut(), QKeySequence(Qt::Key_Delete));
  // With this context the menu action does not fire for the whole window, so pressing Delete
  // elsewhere removes no entries.
  EXPECT_EQ(Frame().Action(cmd::kDelete)->shortcutContext(), Qt::WidgetShortcut);
}

TEST_F(GuiTest, OptionItemsCheckTheirSetting) {
  // The command numbers of the formats follow the CodeFormat values, so adding 4 to the MIME item
  // gives Binhex, the fifth entry of the menu.
  Frame().Action(cmd::kFormatMime + 4)->trigger();
  Frame().Action(cmd::kDetectManual)->trigger();
  Frame().Action(cmd::kPriTimeCritical)->trigger();
  Frame().Action(cmd::kEncOneFile)->trigger();
  Frame().Action(cmd::kCloseDialog)->trigger();
  const Settings& s = Doc().GetSettings();
  EXPECT_EQ(s.CodeForm, 4);
  // Counted from 0 in menu order, Manual is the third detection item and Time Critical the seventh
  // priority, which gives 2 and 6. Encoding does not follow this: One File comes first in its menu
  // but is stored as 1.
  EXPECT_EQ(s.DecMode, 2);
  EXPECT_EQ(s.Priority, 6);
  EXPECT_EQ(s.EncMode, 1);
  // This item is a switch that starts on, so triggering it once stores 0.
  EXPECT_EQ(s.CloseDialog, 0);
  struct Check {
    int id;
    bool on;
  };
  // The rows look at items that must have gone off as well as those now on, because within a group
  // a new choice has to clear the old one. Show output files was never triggered and keeps its
  // starting state.
  for (const Check c : {Check{cmd::kFormatMime, false},
                        Check{cmd::kFormatMime + static_cast<int>(CodeFormat::BinHex), true},
                        Check{cmd::kDetectHeader, false}, Check{cmd::kDetectManual, true},
                        Check{cmd::kPriLowest + 2, false}, Check{cmd::kPriTimeCritical, true},
                        Check{cmd::kEncOneFile, true}, Check{cmd::kEncIndividually, false},
                        Check{cmd::kCloseDialog, false}, Check{cmd::kShowOutput, true}}) {
    EXPECT_EQ(Frame().Action(c.id)->isChecked(), c.on) << c.id;
  }
  // A value read from the file outside 0..2 checks none of its items.
  Doc().SetJoinMode(7);
  // The value was set on the document directly and not through a menu item, so the check marks
  // have to be refreshed by hand before they are read.
  Frame().UpdateCommandUi();
  EXPECT_FALSE(Frame().Action(cmd::kAutoJoin)->isChecked());
  EXPECT_FALSE(Frame().Action(cmd::kNoJoin)->isChecked());
  EXPECT_FALSE(Frame().Action(cmd::kJoinAll)->isChecked());
}

TEST_F(GuiTest, ClosingWithLeftoverFilesAsks) {
  AddByDoc({"/x/a"});
  seam_.answers = {Answer::No};
  // close() returns false when the window refuses to close, which is what the answer No must lead
  // to, with the list left as it was.
  EXPECT_FALSE(Frame().close());
  ASSERT_EQ(seam_.messages.size(), 1u);
  EXPECT_EQ(seam_.messages[0].text, "Do you really want to exit with leftover files?");
  EXPECT_EQ(seam_.messages[0].caption, "Korvane32");
  EXPECT_EQ(seam_.messages[0].buttons, Buttons::YesNo);
  EXPECT_EQ(Doc().Files(), (FileList{"/x/a"}));
  seam_.answers = {Answer::Yes};
  EXPECT_TRUE(Frame().close());
  // Only after a Yes is the list emptied along with closing the window.
  EXPECT_TRUE(Doc().Files().empty());
}

}  // namespace
}  // namespace korv::test
