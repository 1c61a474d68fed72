// SPDX-License-Identifier: MIT
// What a desktop program is expected to do beyond its own commands: fit the
// screen, take the keyboard, remember places, take drops as copies, and keep
// the user's list when the clipboard is decoded.
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTest>
#include <QTreeWidget>
#include <QUrl>
#include <filesystem>
#include <string>

#include "app/ini_file.h"
#include "gui/commands.h"
#include "gui/dir_picker_dlg.h"
#include "gui/message_box.h"
#include "gui/object_names.h"
#include "gui/output_list_dlg.h"
#include "gui/svg_icon.h"
#include "gui/ui_seam.h"
#include "gui_fixture.h"

namespace korv::test {
namespace {

// Checks the window and its dialogs the way a user meets them, by triggering actions, sending Qt
// events and typing into open dialogs. ScriptSeam stands in for the user: handlers registered with
// On act on a dialog by class name, answers and openFiles supply replies, and messages and opened
// record what the program asked for. Replies and handlers therefore have to be in place before the
// action that uses them. Tests about saved state start a second CKorvApp on an INI file and look
// at what it picked up.
std::string Str(const QRect& r) {
  return QStringLiteral("%1,%2 %3x%4")
      .arg(r.x())
      .arg(r.y())
      .arg(r.width())
      .arg(r.height())
      .toStdString();
}

using FileList = std::vector<std::string>;

// A window that fits keeps its size and is only moved, while one that is too large is cut to the
// area. For 800x600 wanted at 1200,700 on 1600x1000, the left edge becomes 1600 - 800 = 800 and
// the top 1000 - 600 = 400.
TEST(ClampToArea, KeepsTheWholeWindowOnTheScreen) {
  const QRect screen(0, 0, 1600, 1000);
  struct Case {
    QRect wanted;
    QRect expected;
  } cases[] = {
      {{100, 100, 800, 600}, {100, 100, 800, 600}},     // fits: unchanged
      {{0, 0, 2000, 1200}, {0, 0, 1600, 1000}},         // larger than the screen
      {{1200, 700, 800, 600}, {800, 400, 800, 600}},    // hangs off the bottom right
      {{-300, -50, 800, 600}, {0, 0, 800, 600}},        // off the top left
      {{3000, 2000, 400, 300}, {1200, 700, 400, 300}},  // saved on a screen now gone
  };
  for (const Case& c : cases) EXPECT_EQ(ClampToArea(c.wanted, screen), c.expected) << Str(c.wanted);
  // A panel at the top: the area starts below it.
  EXPECT_EQ(ClampToArea({0, 0, 400, 300}, QRect(0, 32, 1600, 968)), QRect(0, 32, 400, 300));
}

// The frame a window manager draws (title bar, borders) counts: at 2x it is
// twice as thick in pixels, and the status bar must still be in sight.
TEST(FitWithFrame, TheFrameStaysOnTheScreenAtScale1And2) {
  struct Case {
    const char* name;
    QRect client;
    QMargins frame;
    QRect available;
    QRect expected;
  } cases[] = {
      {"1x fits", {100, 100, 800, 600}, {4, 30, 4, 4}, {0, 0, 1920, 1050}, {100, 100, 800, 600}},
      {"1x as large as the area",
       {0, 0, 1920, 1050},
       {4, 30, 4, 4},
       {0, 0, 1920, 1050},
       {4, 30, 1912, 1016}},
      {"1x below the bottom",
       {200, 620, 800, 440},
       {4, 30, 4, 4},
       {0, 0, 1920, 1050},
       {200, 606, 800, 440}},
      {"2x fits",
       {100, 100, 1600, 1200},
       {8, 60, 8, 8},
       {0, 0, 3840, 2100},
       {100, 100, 1600, 1200}},
      {"2x as large as the area",
       {0, 0, 3840, 2100},
       {8, 60, 8, 8},
       {0, 0, 3840, 2100},
       {8, 60, 3824, 2032}},
      {"2x under a top panel",
       {0, 0, 3000, 2000},
       {8, 60, 8, 8},
       {0, 64, 3840, 2096},
       {8, 124, 3000, 2000}},
  };
  for (const Case& c : cases) {
    const QRect fitted = FitWithFrame(c.client, c.frame, c.available);
    EXPECT_EQ(fitted, c.expected) << c.name << " " << Str(fitted);
    EXPECT_TRUE(c.available.contains(fitted.marginsAdded(c.frame))) << c.name;
  }
}

// Handing a file to the desktop waits for xdg-open without blocking: its
// "no application" and "action failed" statuses are reported, success and
// other statuses are not. A stand-in xdg-open on PATH gives each status.
TEST_F(GuiTest, OpeningAFileReportsXdgOpenHavingNoApplication) {
  const QByteArray path = qgetenv("PATH");
  const std::string file = Write("out/page.zzz", "x");
  const std::string bin = file.substr(0, file.rfind('/') + 1) + "bin/";
  for (const int status : {0, 1, 3, 4}) {
    SCOPED_TRACE(status);
    const std::string opener =
        Write("out/bin/xdg-open", "#!/bin/sh\nexit " + std::to_string(status) + "\n");
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    qputenv("PATH", QByteArray::fromStdString(bin) + ":" + path);
    UiSeam seam;
    bool failed = false;
    seam.OpenUrlThen(QUrl::fromLocalFile(Qs(file)), [&failed] { failed = true; });
    qputenv("PATH", path);
    const bool expected = status == 3 || status == 4;
    if (expected) {
      EXPECT_TRUE(QTest::qWaitFor([&failed] { return failed; }, 5000));
    } else {
      QTest::qWait(300);
      EXPECT_FALSE(failed);
    }
  }
}

TEST_F(GuiTest, ASavedRectangleLargerThanTheScreenIsBroughtOnIt) {
  IniFile ini;
  ini.SetInt(kIniSection, "posleft", 100);
  ini.SetInt(kIniSection, "postop", 100);
  // The file holds edges, not sizes: 2100 - 100 by 1300 - 100 asks for a window of 2000x1200.
  ini.SetInt(kIniSection, "posright", 2100);
  ini.SetInt(kIniSection, "posbottom", 1300);
  ASSERT_TRUE(ini.Save(dir_ + "big.ini"));
  ScriptSeam seam;
  QuietPriority priority;
  // The second application gets its own seam, so its dialogs and messages don't mix with those of
  // the fixture's application.
  CKorvApp again(CKorvApp::Setup{&seam, dir_ + "big.ini", &priority});
  int status = 0;
  ASSERT_TRUE(again.InitInstance({}, status));
  // The document keeps the rectangle as saved; only the window is fitted to the screen.
  ASSERT_EQ(again.Doc().Placement().right, 2100);  // read as saved
  const QRect area = again.Frame().screen()->availableGeometry();
  // In Qt, pos() includes the window frame but size() doesn't, so this is the outer corner with
  // the inner size.
  const QRect shown(again.Frame().pos(), again.Frame().size());
  EXPECT_TRUE(area.contains(shown)) << Str(shown) << " on " << Str(area);
}

TEST_F(GuiTest, TheWindowHasTheKeyboardAtStartAndAfterADialog) {
  // Focus arrives through the event loop, so the check is retried for a while instead of being
  // made once.
  QTRY_VERIFY(List().hasFocus());
  // Takes the focus away from the list first; otherwise the last check would pass even if closing
  // the dialog restored nothing.
  Frame().menuBar()->setFocus();
  Frame().Action(cmd::kAbout)->trigger();  // the script closes the box at once
  EXPECT_EQ(seam_.dialogs, std::vector<QString>{"CAboutDlg"});
  QTRY_VERIFY(List().hasFocus());
}

TEST_F(GuiTest, LeavingWithFilesListedDefaultsToNo) {
  AddByDoc({"/x/a"});
  seam_.answers = {Answer::No};
  // close() returns false when the window turns the close event down, which is what the scripted
  // No must lead to.
  EXPECT_FALSE(Frame().close());
  ASSERT_EQ(seam_.messages.size(), 1u);
  EXPECT_TRUE(seam_.messages[0].defaultNo);
  // The seam only recorded the message, so a real box is set up from it to show that the defaultNo
  // flag reaches the button Enter would press.
  QMessageBox box;
  SetUpMessageBox(box, seam_.messages[0]);
  EXPECT_EQ(box.standardButton(box.defaultButton()), QMessageBox::No);
}

TEST_F(GuiTest, ExclusiveChoicesAreRadioItems) {
  for (int id :
       {cmd::kFormatMime, cmd::kDetectHeader, cmd::kAutoJoin, cmd::kEncOneFile, cmd::kPriIdle}) {
    QActionGroup* group = Frame().Action(id)->actionGroup();
    ASSERT_NE(group, nullptr) << id;
    EXPECT_TRUE(group->isExclusive()) << id;
  }
  // Counting the members catches a choice that was left out of its group, which the exclusive flag
  // alone wouldn't show.
  EXPECT_EQ(Frame().Action(cmd::kDetectHeader)->actionGroup()->actions().size(), 3);
  EXPECT_EQ(Frame().Action(cmd::kPriIdle)->actionGroup()->actions().size(), 7);
  EXPECT_EQ(Frame().Action(cmd::kFastDec)->actionGroup(), nullptr);  // a plain toggle
  // Only the new choice is triggered; the group has to clear the old one by itself.
  Frame().Action(cmd::kDetectContents)->trigger();
  EXPECT_TRUE(Frame().Action(cmd::kDetectContents)->isChecked());
  EXPECT_FALSE(Frame().Action(cmd::kDetectHeader)->isChecked());
}

TEST_F(GuiTest, AddFilesOpensInTheLastFolderAndFillsRecentFiles) {
  const std::string a = Write("mail/a.eml", "a");
  const std::string b = Write("mail/b.eml", "b");
  seam_.openFiles = {{Qs(a), Qs(b)}, {}};
  Frame().Action(cmd::kAddFiles)->trigger();
  EXPECT_EQ(Doc().Files(), (FileList{a, b}));
  EXPECT_TRUE(
      seam_.LastFilters().contains(QStringLiteral("Mail and news (*.EML *.eml *.MSG *.msg "
                                                  "*.MBOX *.mbox *.TXT *.txt *.NWS *.nws)")));
  EXPECT_TRUE(
      seam_.LastFilters().filter(QStringLiteral("Encoded files")).value(0).contains("*.yenc"));
  Frame().Action(cmd::kAddFiles)->trigger();  // cancelled
  EXPECT_EQ(seam_.LastFolder(), Qs(dir_ + "mail/"));

  // Another run finds both in the INI file.
  Frame().OnCommand(cmd::kNew);
  ScriptSeam seam;
  QuietPriority priority;
  CKorvApp again(CKorvApp::Setup{&seam, dir_ + "korv32.ini", &priority});
  int status = 0;
  ASSERT_TRUE(again.InitInstance({}, status));
  QMenu* recent = again.Frame().RecentMenu();
  Q_EMIT recent->aboutToShow();
  QStringList items;
  for (QAction* item : recent->actions())
    if (!item->isSeparator()) items << item->text();
  EXPECT_EQ(items, (QStringList{"&1 " + Qs(b), "&2 " + Qs(a), "&Clear Recent Files"}));
  recent->actions().at(1)->trigger();
  EXPECT_EQ(again.Doc().Files(), (FileList{a}));
  seam.openFiles = {{}};
  again.Frame().Action(cmd::kAddFiles)->trigger();
  EXPECT_EQ(seam.LastFolder(), Qs(dir_ + "mail/"));
}

TEST_F(GuiTest, SaveSettingsSaysSoInTheStatusBar) {
  Frame().Action(cmd::kSaveSettings)->trigger();
  // currentMessage() gives the temporary message, so it is read at once, before another can
  // replace it.
  EXPECT_EQ(Frame().statusBar()->currentMessage(),
            QStringLiteral("Settings saved to %1").arg(Qs(dir_ + "korv32.ini")));
}

// A setting is kept as soon as it changes: the next start finds it without
// "&Save Settings".
TEST_F(GuiTest, ChangedSettingsAreSavedAtOnce) {
  std::filesystem::create_directories(dir_ + "out");
  seam_.directories = {Qs(dir_ + "out")};
  Frame().OnCommand(cmd::kDecPath);
  Frame().Action(cmd::kFormatMime + static_cast<int>(CodeFormat::Yenc))->trigger();
  EXPECT_EQ(Frame().statusBar()->currentMessage(),
            QStringLiteral("Settings saved to %1").arg(Qs(dir_ + "korv32.ini")));

  ScriptSeam seam;
  QuietPriority priority;
  CKorvApp again(CKorvApp::Setup{&seam, dir_ + "korv32.ini", &priority});
  int status = 0;
  ASSERT_TRUE(again.InitInstance({}, status));
  EXPECT_EQ(again.Doc().GetSettings().DecPath, dir_ + "out/");
  EXPECT_EQ(again.Doc().GetSettings().CodeForm, static_cast<int>(CodeFormat::Yenc));
}

// The default folders are chosen with the desktop's folder chooser, which
// opens at the folder set now; a cancelled chooser changes nothing, and
// "Clear Default Directory" goes back to writing beside each input.
TEST_F(GuiTest, DefaultDirectoriesComeFromTheFolderChooserAndCanBeCleared) {
  std::filesystem::create_directories(dir_ + "dec");
  std::filesystem::create_directories(dir_ + "enc");
  struct Case {
    int set, clear;
    const std::string Settings::*field;
    const char* caption;
  };
  for (const Case& c : {Case{cmd::kDecPath, cmd::kDecPathClear, &Settings::DecPath,
                             "Set/view your default Decoding directory..."},
                        Case{cmd::kEncPath, cmd::kEncPathClear, &Settings::EncPath,
                             "Set/view your default Encoding directory..."}}) {
    SCOPED_TRACE(c.caption);
    const std::string chosen = dir_ + (c.set == cmd::kDecPath ? "dec" : "enc");
    auto value = [&] { return Doc().GetSettings().*c.field; };
    Frame().UpdateCommandUi();
    EXPECT_FALSE(Frame().Action(c.clear)->isEnabled());  // nothing to clear yet
    seam_.directories = {Qs(chosen)};
    Frame().Action(c.set)->trigger();
    EXPECT_EQ(seam_.directoryCaption, QString::fromLatin1(c.caption));
    EXPECT_EQ(value(), chosen + "/");
    EXPECT_TRUE(Frame().Action(c.clear)->isEnabled());

    Frame().Action(c.set)->trigger();  // cancelled
    EXPECT_EQ(seam_.LastFolder(), Qs(chosen + "/"));
    EXPECT_EQ(value(), chosen + "/");

    Frame().Action(c.clear)->trigger();
    EXPECT_EQ(value(), "");
    EXPECT_FALSE(Frame().Action(c.clear)->isEnabled());
  }
  EXPECT_TRUE(seam_.dialogs.empty());  // no Filename Modification window on the way
  ScriptSeam seam;
  QuietPriority priority;
  CKorvApp again(CKorvApp::Setup{&seam, dir_ + "korv32.ini", &priority});
  int status = 0;
  ASSERT_TRUE(again.InitInstance({}, status));
  EXPECT_EQ(again.Doc().GetSettings().DecPath, "");  // the clearing was saved too
}

// An INI file that can't be written is reported once, then in the status bar.
TEST_F(GuiTest, AnUnwritableSettingsFileIsReportedOnce) {
  ScriptSeam seam;
  QuietPriority priority;
  std::filesystem::create_directories(dir_ +
                                      "ini.d/korv32.ini");  // a folder where the file should be
  CKorvApp app(CKorvApp::Setup{&seam, dir_ + "ini.d/korv32.ini", &priority});
  int status = 0;
  ASSERT_TRUE(app.InitInstance({}, status));
  seam.messages.clear();
  app.Frame().Action(cmd::kFastDec)->trigger();
  app.Frame().Action(cmd::kFastDec)->trigger();
  ASSERT_EQ(seam.messages.size(), 1u);
  EXPECT_EQ(seam.messages[0].text, "Unable to save the settings to:\n" + dir_ + "ini.d/korv32.ini");
  EXPECT_TRUE(app.Frame().statusBar()->currentMessage().startsWith("Unable to save the settings"));
}

TEST_F(GuiTest, DropsAreCopiesAndFoldersAddTheirFiles) {
  const std::string one = Write("drop/one.eml", "1");
  const std::string two = Write("drop/two.eml", "2");
  Write("drop/sub/deeper.eml", "3");
  const std::string single = Write("single.uue", "4");
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(Qs(dir_ + "drop")), QUrl::fromLocalFile(Qs(single))});

  // A source that proposes a move is told copy: it must not delete anything.
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                        Qt::NoModifier);
  enter.setDropAction(Qt::MoveAction);
  QApplication::sendEvent(&Frame(), &enter);
  EXPECT_TRUE(enter.isAccepted());
  EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
  // While it hovers, the list is highlighted; the drop takes the highlight away.
  auto* highlight = Frame().findChild<QWidget*>("dropHighlight");
  ASSERT_NE(highlight, nullptr);
  EXPECT_TRUE(highlight->isVisible());
  EXPECT_EQ(highlight->geometry(), View().rect());
  EXPECT_TRUE(highlight->testAttribute(Qt::WA_TransparentForMouseEvents));
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                  Qt::NoModifier);
  drop.setDropAction(Qt::MoveAction);
  QApplication::sendEvent(&Frame(), &drop);
  EXPECT_EQ(drop.dropAction(), Qt::CopyAction);
  EXPECT_FALSE(highlight->isVisible());
  EXPECT_EQ(Doc().Files(), (FileList{one, two, single}));  // one level, sorted
  EXPECT_EQ(Lines(), (QStringList{Qs(one), Qs(two), Qs(single)}));

  // Something that is not a local file is refused as soon as it arrives.
  QMimeData remote;
  remote.setUrls({QUrl(QStringLiteral("https://example.org/file.eml"))});
  QDragEnterEvent refused(QPoint(10, 10), Qt::CopyAction, &remote, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&Frame(), &refused);
  EXPECT_FALSE(refused.isAccepted());
  EXPECT_FALSE(highlight->isVisible());

  // A drag that leaves again takes the highlight with it.
  QDragEnterEvent again(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&Frame(), &again);
  EXPECT_TRUE(highlight->isVisible());
  QDragLeaveEvent leave;
  QApplication::sendEvent(&Frame(), &leave);
  EXPECT_FALSE(highlight->isVisible());
}

TEST(DirPickerKeys, TreeHasTheFocusAndATypedPathIsTaken) {
  ScratchDir scratch;
  ASSERT_TRUE(scratch.Ok());
  const std::string& root = scratch.Path();
  std::filesystem::create_directories(root + "typed/here");
  ScriptSeam seam;
  const QString cwd = QDir::currentPath();
  // The function supplies the roots the picker offers, which keeps the test inside the scratch
  // folder instead of the machine's real root.
  CDirPickerDlg picker(nullptr, seam, [root] { return std::vector<std::string>{root}; });
  picker.SetPath(root);
  seam.On("CDirPickerDlg", [&](QDialog& d) {
    auto* tree = d.findChild<QTreeWidget*>("tree1001");
    // On failure this macro returns from the handler only, not from the test.
    QTRY_VERIFY(tree->hasFocus());
    auto* path = d.findChild<QLineEdit*>("editPath");
    EXPECT_EQ(path->text(), Qs(root));
    // A path that isn't there is explained, and the dialog stays.
    path->selectAll();
    // The old text is selected first, so the typed path replaces it instead of being added to it.
    QTest::keyClicks(path, Qs(root + "nowhere"));
    QTest::keyClick(path, Qt::Key_Return);
    EXPECT_EQ(seam.MessageTexts(),
              std::vector<std::string>{"The specified path was not found.\n" + root + "nowhere"});
    EXPECT_TRUE(d.isVisible());
    // An existing one opens in the tree; Enter doesn't press "&Cancel".
    path->selectAll();
    QTest::keyClicks(path, Qs(root + "typed/here"));
    QTest::keyClick(path, Qt::Key_Return);
    EXPECT_TRUE(d.isVisible());
    // The tree item shows the last folder of the path only, so "here" stands for typed/here.
    EXPECT_EQ(tree->currentItem()->text(0), QStringLiteral("here"));
    Click(d, "btn1");
  });
  EXPECT_EQ(seam.Exec(picker), QDialog::Accepted);
  // The path was typed without a slash at the end and comes back with one.
  EXPECT_EQ(picker.Path(), root + "typed/here/");
  // The current folder belongs to the whole process, so it is put back for the tests that follow.
  QDir::setCurrent(cwd);
}

TEST(OutputListKeys, EnterOpensTheSelectedFileAndTheFolderCanBeOpened) {
  ScratchDir scratch;
  ASSERT_TRUE(scratch.Ok());
  const std::string& dir = scratch.Path();
  std::ofstream(dir + "one.bin") << "1";
  std::ofstream(dir + "two.bin") << "2";
  const OutputList outputs = {dir + "one.bin", dir + "two.bin"};
  ScriptSeam seam;
  COutputListDlg dialog(nullptr, seam, outputs, COutputListDlg::kDecoded);
  seam.On("COutputListDlg", [&](QDialog& d) {
    auto* list = d.findChild<QListWidget*>("list1011");
    list->setFocus();
    list->setCurrentRow(1);
    // In a QDialog, Return can press a button if the focused widget doesn't use the key, so the
    // list has to handle it.
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_TRUE(d.isVisible());  // "E&xit" was not pressed
    // Stops the handler before opened[0] would be read from an empty list.
    ASSERT_EQ(seam.opened.size(), 1u);
    EXPECT_EQ(seam.opened[0], QUrl::fromLocalFile(Qs(dir + "two.bin")));
    Click(d, "btnFolder");
    ASSERT_EQ(seam.opened.size(), 2u);
    EXPECT_EQ(seam.opened[1], QUrl::fromLocalFile(Qs(dir)));
    Click(d, "btn1");
  });
  EXPECT_EQ(seam.Exec(dialog), QDialog::Accepted);
  EXPECT_TRUE(seam.messages.empty());
}

TEST_F(GuiTest, AMissingInputGivesOneBox) {
  const std::string gone = dir_ + "in/gone.eml";
  AddByDoc({gone});
  Frame().Action(cmd::kDecode)->trigger();
  // The decode says it; the line-end check before it stays quiet.
  ASSERT_EQ(seam_.messages.size(), 1u);
  // The text must name the missing file; the words around it are left open.
  EXPECT_NE(seam_.messages[0].text.find(gone), std::string::npos);
  EXPECT_EQ(seam_.messages[0].caption, "File Error:");
}

TEST(SvgIcons, DrawnAtTheScreensScaleAndLightOnADarkPalette) {
  InitResources();
  // The same icon object is used under both palettes, so it has to look at the palette when it
  // draws and must not return a pixmap kept from the light one.
  const QIcon icon = SvgIcon(QStringLiteral(":/toolbar/about.svg"));
  const QPixmap sharp = icon.pixmap(QSize(35, 26), 2.0);
  EXPECT_EQ(sharp.size(), QSize(70, 52));  // drawn at 2x, not scaled up
  const QImage light = icon.pixmap(QSize(35, 26), 1.0).toImage();

  const QPalette saved = QApplication::palette();
  QPalette dark = saved;
  // Only the window colour is changed, so that alone must be enough for DarkPalette().
  dark.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
  QApplication::setPalette(dark);
  EXPECT_TRUE(DarkPalette());
  const QImage onDark = icon.pixmap(QSize(35, 26), 1.0).toImage();
  // The palette is shared by the whole application, so it is restored before anything else is
  // checked.
  QApplication::setPalette(saved);
  EXPECT_FALSE(DarkPalette());
  // The navy strokes are lighter on the dark palette.
  auto lightness = [](const QImage& image) {
    // Nearly opaque pixels alone are counted, which leaves out the background and the soft edges.
    // Both images have the same size and shape, so the plain sums can be compared without taking
    // an average.
    long sum = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (qAlpha(image.pixel(x, y)) > 200) sum += QColor(image.pixel(x, y)).lightness();
    return sum;
  };
  EXPECT_GT(lightness(onDark), lightness(light));
}

}  // namespace
}  // namespace korv::test
