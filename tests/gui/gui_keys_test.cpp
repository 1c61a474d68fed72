// SPDX-License-Identifier: MIT
// The keyboard in the dialogs: Enter acts on the focused button, and where no
// button has the focus it acts on the dialog's default; Escape cancels. And
// what a screen reader says: every widget and action has a name.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QDialog>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <filesystem>

#include "gui/about_dlg.h"
#include "gui/commands.h"
#include "gui/dir_picker_dlg.h"
#include "gui/filename_dlg.h"
#include "gui/output_list_dlg.h"
#include "gui/progress_dialog.h"
#include "gui_fixture.h"
#include "script_seam.h"
#include "support/scratch_dir.h"

namespace korv::test {
namespace {

namespace fs = std::filesystem;

// Gives the named child the focus and presses a key on it.
void PressOn(QDialog& d, const QString& child, Qt::Key key) {
  QWidget* w = child.isEmpty() ? static_cast<QWidget*>(&d) : d.findChild<QWidget*>(child);
  // The assertion leaves only this helper, not the test. The caller's handler goes on and can
  // still close the dialog.
  ASSERT_NE(w, nullptr) << child.toStdString();
  // The focus comes first because Qt makes a focused push button in a dialog the one Enter clicks.
  // A key the widget does not use goes on to its parent, and so reaches the dialog's own handling
  // of Enter and Escape.
  w->setFocus();
  QTest::keyClick(w, key);
}

// Each row gets a new dialog and seam. The handler presses the key while the prompt is up, and the
// result AskFilename returns tells which button was acted on. Escape must not depend on the focus:
// on btn3, where Enter gives Abort, it still gives Cancel.
TEST(DialogKeys, FilenamePromptEnterActsOnTheFocusedButton) {
  struct Case {
    const char* focus;  // object name; empty: the dialog itself
    Qt::Key key;
    FilenameResult result;
  };
  const Case cases[] = {
      {"edit1005", Qt::Key_Return, FilenameResult::Ok},  // in the name: the default, "&OK"
      {"edit1005", Qt::Key_Enter, FilenameResult::Ok},
      {"btn1", Qt::Key_Return, FilenameResult::Ok},
      {"btn2", Qt::Key_Return, FilenameResult::Cancel},
      {"btn3", Qt::Key_Return, FilenameResult::Abort},
      {"btn1006", Qt::Key_Return, FilenameResult::OkOverwrite},
      {"btn3", Qt::Key_Escape, FilenameResult::Cancel},
      {"edit1005", Qt::Key_Escape, FilenameResult::Cancel},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.focus) + " key " + std::to_string(c.key));
    ScriptSeam seam;
    CFilenameDlg dialog(nullptr, seam);
    seam.On("CFilenameDlg", [&](QDialog& d) {
      PressOn(d, QString::fromLatin1(c.focus), c.key);
      if (d.isVisible()) d.reject();  // the key did nothing: fail below
    });
    const FilenameAnswer answer =
        dialog.AskFilename({"File already exists!", "/tmp/out/", "old.bin", true});
    EXPECT_EQ(answer.result, c.result);
  }
}

TEST(DialogKeys, FilenamePromptEnterOnPathOpensThePickerAndStaysOpen) {
  ScriptSeam seam;
  CFilenameDlg dialog(nullptr, seam);
  bool stillOpen = false;
  // Enter on btn1004 opens the picker inside the prompt's own handler, so this second handler must
  // close the picker before PressOn can return.
  seam.On("CDirPickerDlg", [](QDialog& d) { d.reject(); });
  seam.On("CFilenameDlg", [&](QDialog& d) {
    PressOn(d, QStringLiteral("btn1004"), Qt::Key_Return);
    // Read before reject(), which hides the prompt in any case.
    stillOpen = d.isVisible();
    d.reject();
  });
  (void)dialog.AskFilename({"p", "/tmp/", "x.bin", true});
  EXPECT_TRUE(stillOpen);
  // The size is asserted before the index is used. Dialogs are recorded in the order they open:
  // the prompt is 0, the picker 1.
  ASSERT_EQ(seam.dialogs.size(), 2u);
  EXPECT_EQ(seam.dialogs[1], QStringLiteral("CDirPickerDlg"));
}

TEST(DialogKeys, FolderPickerEnterTakesTheSelectedFolder) {
  ScratchDir tmp;
  // Folder a gets exactly one child, b, which the handler below counts on when it takes child 0.
  fs::create_directories(tmp.Path() + "a/b");
  const std::string root = tmp.Path();
  struct Case {
    const char* focus;
    Qt::Key key;
    int result;
  };
  const Case cases[] = {
      {"tree1001", Qt::Key_Return, QDialog::Accepted},  // the default is "&OK - Select"
      {"tree1001", Qt::Key_Enter, QDialog::Accepted},
      {"btn1", Qt::Key_Return, QDialog::Accepted},
      {"btn2", Qt::Key_Return, QDialog::Rejected},
      {"combo1000", Qt::Key_Escape, QDialog::Rejected},
      {"tree1001", Qt::Key_Escape, QDialog::Rejected},
  };
  // The working directory belongs to the whole process, so it is saved here and put back after the
  // loop; later tests then start from the same place.
  const QString cwd = QDir::currentPath();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.focus) + " key " + std::to_string(c.key));
    ScriptSeam seam;
    // The third argument gives the picker the scratch directory as its root, so the test does not
    // depend on the folders of the machine.
    CDirPickerDlg picker(nullptr, seam, [root] { return std::vector<std::string>{root}; });
    picker.SetPath(root + "a");
    bool keyDidSomething = true;
    seam.On("CDirPickerDlg", [&](QDialog& d) {
      auto* tree = d.findChild<QTreeWidget*>("tree1001");
      QTreeWidgetItem* a = tree->currentItem();
      ASSERT_NE(a, nullptr);
      ASSERT_EQ(a->childCount(), 1);
      // SetPath chose a, and the handler moves on to b inside it. The path a/b/ can therefore come
      // only from the choice made in the tree, not from the path set at the start.
      tree->setCurrentItem(a->child(0));  // choose b/
      PressOn(d, QString::fromLatin1(c.focus), c.key);
      if (d.isVisible()) {
        keyDidSomething = false;
        // -1 is neither Accepted (1) nor Rejected (0), so a key that did nothing cannot pass for
        // either result.
        d.done(-1);
      }
    });
    EXPECT_EQ(seam.Exec(picker), c.result);
    EXPECT_TRUE(keyDidSomething);
    if (c.result == QDialog::Accepted) {
      // The path comes back with a trailing slash, although SetPath was given none.
      EXPECT_EQ(picker.Path(), root + "a/b/");
    }
  }
  QDir::setCurrent(cwd);
}

// The names of the widgets of `top` a user can reach (or that report progress)
// that are empty or hold a tab; "class objectName: name" each.
QStringList BadNames(QWidget& top) {
  QStringList bad;
  // The search goes through all levels below `top`, but does not include `top` itself.
  for (QWidget* w : top.findChildren<QWidget*>()) {
    // Buttons count even when they refuse the focus, since they can still be clicked. A progress
    // bar takes no input, but its value is read out.
    const bool reachable = w->focusPolicy() != Qt::NoFocus || qobject_cast<QAbstractButton*>(w) ||
                           qobject_cast<QProgressBar*>(w);
    // isVisibleTo asks whether the widget would show if `top` did, so parts that are switched off
    // are left out.
    if (!reachable || !w->isVisibleTo(&top)) continue;
    QAccessibleInterface* i = QAccessible::queryAccessibleInterface(w);
    const QString name = i == nullptr ? QString() : i->text(QAccessible::Name);
    // A widget without an accessible interface has an empty name here and is reported as well. A
    // tab would mean a shortcut is still part of the text, as in "Add File(s)" followed by a tab
    // and "F2".
    if (name.trimmed().isEmpty() || name.contains(QLatin1Char('\t')))
      bad << QStringLiteral("%1 %2: '%3'")
                 .arg(QLatin1String(w->metaObject()->className()), w->objectName(), name);
  }
  return bad;
}

// The same for the items of a menu and its submenus.
void BadMenuNames(QMenu* menu, QStringList& bad) {
  QAccessibleInterface* m = QAccessible::queryAccessibleInterface(menu);
  for (int k = 0; k < m->childCount(); ++k) {
    QAccessibleInterface* item = m->child(k);
    // A separator has nothing to say, so its missing name is no error.
    if (item->role() == QAccessible::Separator) continue;
    const QString name = item->text(QAccessible::Name);
    if (name.trimmed().isEmpty() || name.contains(QLatin1Char('\t')))
      bad << menu->title() + QStringLiteral(": '%1'").arg(name);
  }
  // The names come from the accessible items, but submenus are reached through the actions. `bad`
  // is passed by reference and collects the finds of all levels.
  for (QAction* a : menu->actions())
    if (a->menu() != nullptr) BadMenuNames(a->menu(), bad);
}

TEST_F(GuiTest, EveryWidgetAndActionHasANameWithoutATab) {
  Frame().show();
  // Comparing the joined list with an empty string makes a failure print each offending widget,
  // not just a count.
  EXPECT_EQ(BadNames(Frame()).join(QLatin1Char('\n')).toStdString(), "");
  QStringList bad;
  for (QAction* top : Frame().menuBar()->actions()) BadMenuNames(top->menu(), bad);
  EXPECT_EQ(bad.join(QLatin1Char('\n')).toStdString(), "");
  // The shortcut is still there, as the key the menu shows.
  EXPECT_EQ(Frame().Action(cmd::kAddFiles)->text(), QStringLiteral("&Add File(s)"));
  EXPECT_EQ(Frame().Action(cmd::kAddFiles)->shortcut(), QKeySequence(Qt::Key_F2));
  EXPECT_EQ(Frame().Action(cmd::kDelete)->shortcut(), QKeySequence(Qt::Key_Delete));

  ScriptSeam seam;
  CFilenameDlg filename(&Frame(), seam);
  CDirPickerDlg picker(&Frame(), seam);
  CAboutDlg about(&Frame());
  const OutputList outputs{dir_ + "a.bin"};
  COutputListDlg list(&Frame(), seam, outputs, 0);
  // RunOperation does nothing here, so the progress dialog can be shown without any decoding.
  struct Progress : ProgressDialog {
    using ProgressDialog::ProgressDialog;
    bool RunOperation() override { return true; }
  } progress(&Frame(), seam, QStringLiteral("Decoding..."), QStringLiteral("&Abort Decoding"),
             true);
  QDialog* dialogs[] = {&filename, &picker, &about, &list, &progress};
  for (QDialog* d : dialogs) {
    SCOPED_TRACE(d->objectName().toStdString());
    // show() returns at once, unlike a modal run, so no seam handler is needed to close the
    // dialog.
    d->show();
    EXPECT_EQ(BadNames(*d).join(QLatin1Char('\n')).toStdString(), "");
    d->hide();
  }
}

}  // namespace
}  // namespace korv::test
