// SPDX-License-Identifier: MIT
// Decoding and encoding through the window: the progress dialogs run the real
// operations while the script answers their prompts and presses their buttons.
#include <QClipboard>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QStatusBar>
#include <QTimer>

#include "codecs/crc32.h"
#include "gui/commands.h"
#include "gui/object_names.h"
#include "gui_fixture.h"
#include "gui_mail.h"
#include "support/random_bytes.h"

namespace korv::test {
namespace {

namespace fs = std::filesystem;

// Closes the output list, keeping what it showed.
void TakeOutputList(ScriptSeam& seam, QStringList& shown, QString* caption = nullptr) {
  // The script runs later, when the dialog opens, so shown and caption must outlive the operation
  // that opens it. Texts are appended, which is why a test that runs several operations clears
  // shown in between.
  seam.On("COutputListDlg", [&shown, caption](QDialog& d) {
    auto* list = d.findChild<QListWidget*>("list1011");
    for (int i = 0; i < list->count(); ++i) shown << list->item(i)->text();
    if (caption != nullptr) *caption = d.windowTitle();
    Click(d, "btn1");
  });
}

TEST_F(GuiTest, DecodeConflictAnsweredWithOverwriteAndYes) {
  const std::string bytes = RandomBytes(5000, 1);
  const std::string msg = Write("in/msg.eml", MimeMessage("data.bin", bytes));
  const std::string out = Write("out/data.bin", "old");
  Doc().SetDecPath(dir_ + "out/");
  AddByDoc({msg});

  seam_.On("CFilenameDlg", [msg](QDialog& d) {
    EXPECT_EQ(d.findChild<QLabel*>("label1002")->text(), QStringLiteral("File already exists!"));
    EXPECT_EQ(d.findChild<QLineEdit*>("edit1005")->text(), QStringLiteral("data.bin"));
    // The prompt says which input and section it is about.
    auto* input = d.findChild<QLabel*>("labelInput");
    EXPECT_TRUE(input->isVisibleTo(&d));
    EXPECT_EQ(input->text(), QStringLiteral("Input file: %1\nSection: data.bin").arg(Qs(msg)));
    EXPECT_EQ(d.parentWidget()->window()->objectName(), QStringLiteral("CDecodeDlg"));
    Click(d, "btn1006");
  });
  seam_.answers = {Answer::Yes};
  QStringList shown;
  QString caption;
  TakeOutputList(seam_, shown, &caption);
  Frame().Action(cmd::kDecode)->trigger();

  EXPECT_EQ(Read(out), bytes);
  EXPECT_EQ(seam_.MessageTexts(), std::vector<std::string>{"Overwrite Existing File?"});
  EXPECT_EQ(seam_.dialogs, (std::vector<QString>{"CDecodeDlg", "CFilenameDlg", "COutputListDlg"}));
  EXPECT_EQ(shown, QStringList{Qs(out)});
  EXPECT_EQ(caption, QStringLiteral("List of Decoded Files..."));
  EXPECT_TRUE(Doc().Files().empty());
  EXPECT_EQ(Count(), 0);
}

// A yEnc post by hand: lines of 128 characters, every byte that could be
// taken for something else escaped.
std::string YencPost(const std::string& name, const std::string& bytes) {
  std::string s =
      "=ybegin line=128 size=" + std::to_string(bytes.size()) + " name=" + name + "\r\n";
  // Counts characters written to the current line, so an escaped byte counts twice.
  std::size_t column = 0;
  for (const char b : bytes) {
    // The sum wraps at 256: byte 214 becomes 0, which is in the set below and goes out as '='
    // followed by 64, the character '@'.
    auto c = static_cast<unsigned char>(b + 42);
    // The length is given because the set starts with a NUL; built from the bare literal, the view
    // would be empty and nothing would be escaped.
    if (std::string_view("\0\n\r=\t .", 7).find(static_cast<char>(c)) != std::string_view::npos) {
      s += '=';
      c = static_cast<unsigned char>(c + 64);
      ++column;
    }
    s += static_cast<char>(c);
    // An escape pair is kept on one line. With 127 characters written, a pair brings the column to
    // 129, so the test has to be >= and such a line is one character longer than the header says.
    if (++column >= 128) {
      s += "\r\n";
      column = 0;
    }
  }
  // Ends a last line that is partly filled. When the data stops exactly at a line end, column is 0
  // and no blank line is added.
  if (column) s += "\r\n";
  // Eight hex digits and the closing NUL. The checksum covers the bytes before encoding, and %08x
  // keeps its leading zeros.
  char crc[9];
  std::snprintf(crc, sizeof crc, "%08x", Crc32(0, bytes.data(), bytes.size()));
  return s + "=yend size=" + std::to_string(bytes.size()) + " crc32=" + crc + "\r\n";
}

// In the manual mode the line selection dialog offers every format of the
// table, each with a mnemonic of its own; yEnc chosen there decodes.
TEST_F(GuiTest, YencChosenInTheLineSelectionDialogDecodes) {
  const std::string bytes = RandomBytes(20000, 5);
  const std::string post =
      Write("in/post.txt", "Subject: pictures\r\n\r\nHere it is.\r\n" + YencPost("pic.bin", bytes));
  fs::create_directories(dir_ + "out");
  Doc().SetDecPath(dir_ + "out/");
  Frame().Action(cmd::kDetectManual)->trigger();
  AddByDoc({post});

  QStringList captions;
  seam_.On("CLineSelectDlg", [&captions](QDialog& d) {
    // The format buttons' mnemonics differ from each other and from those
    // of the dialog's other buttons.
    QSet<QString> others, taken;
    // The other buttons' keys are gathered before the format buttons are looked at, since each
    // format key is compared with the whole set. A button without a mnemonic adds an empty string,
    // which does no harm because an empty key is refused separately.
    for (QAbstractButton* b : d.findChildren<QAbstractButton*>())
      if (!b->objectName().startsWith(QStringLiteral("radio")))
        others << QKeySequence::mnemonic(b->text()).toString();
    // The ids are walked upwards from 1018 until no button has the next one, so a further format
    // would show up in captions and fail the exact comparison at the end.
    for (int id = 1018; auto* b = d.findChild<QAbstractButton*>(QStringLiteral("radio%1").arg(id));
         ++id) {
      captions << b->text();
      // The key comes out normalised: "Bin&hex" gives Alt+H, just as "&Hex" would, so letter case
      // can't hide a clash.
      const QString key = QKeySequence::mnemonic(b->text()).toString();
      EXPECT_FALSE(key.isEmpty() || others.contains(key) || taken.contains(key)) << Ss(b->text());
      taken << key;
    }
    EXPECT_TRUE(d.findChild<QAbstractButton*>("radio1018")->isChecked());  // the setting: MIME
    EXPECT_EQ(d.findChild<QLineEdit*>("edit1005")->text(), QStringLiteral("pic.bin"));
    // The sixth format button: 1018 plus 5, in line with "&yEnc" as the sixth caption.
    Click(d, "radio1023");
    // Rows count from 0: the subject, the blank line and "Here it is." are 0 to 2, and the =ybegin
    // line is 3.
    d.findChild<QListWidget*>("list1013")->setCurrentRow(4);  // the first data line
    Click(d, "btn1");
  });
  QStringList shown;
  TakeOutputList(seam_, shown);
  Frame().Action(cmd::kDecode)->trigger();

  EXPECT_EQ(captions, (QStringList{"&MIME", "&UUE", "&XXE", "&BtoA", "Bin&hex", "&yEnc"}));
  // Compared inside EXPECT_TRUE, so a mismatch reports a plain false instead of printing 20000
  // random bytes.
  EXPECT_TRUE(Read(dir_ + "out/pic.bin") == bytes);
  EXPECT_EQ(seam_.MessageTexts(), std::vector<std::string>{});
  EXPECT_EQ(shown, QStringList{Qs(dir_ + "out/pic.bin")});
}

TEST_F(GuiTest, SkipAndAbortWorkWhileTheDecodeRuns) {
  constexpr std::size_t kSize = 4 << 20;
  const std::string m1 = Write("in/m1.eml", MimeMessage("a1.bin", RandomBytes(kSize, 1)));
  const std::string m2 = Write("in/m2.eml", MimeMessage("a2.bin", RandomBytes(kSize, 2)));
  const std::string m3 = Write("in/m3.eml", MimeMessage("a3.bin", RandomBytes(kSize, 3)));
  Doc().SetDecPath(dir_ + "out/");
  fs::create_directories(dir_ + "out");
  Doc().ToggleCloseDialog();  // stay open with "Done!"
  AddByDoc({m1, m2, m3});

  QString finalStatus;
  bool skipEnabledAtEnd = true;
  seam_.On("CDecodeDlg", [&](QDialog& d) {
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Decoding Module @ Standard"));
    auto* bar = d.findChild<QProgressBar*>("progress1007");
    auto* status = d.findChild<QLabel*>("status1008");
    auto* done = d.findChild<QPushButton*>("btn2");
    auto presses = std::make_shared<int>(0);
    // Press once the decoder is well into a file; the press is an event,
    // handled while the operation pumps.
    QObject::connect(bar, &QProgressBar::valueChanged, &d, [&d, status, presses](int v) {
      if (v < 8) return;
      if (*presses == 0 && status->text() == QLatin1String("Decoding: m1.eml")) {
        ++*presses;
        QTimer::singleShot(0, &d, [&d] { Click(d, "btn1"); });
      } else if (*presses == 1 && status->text() == QLatin1String("Decoding: m2.eml")) {
        ++*presses;
        QTimer::singleShot(0, &d, [&d] { Click(d, "btn2"); });
      }
    });
    auto* poll = new QTimer(&d);
    QObject::connect(poll, &QTimer::timeout, &d, [&, done, status] {
      if (done->text() != QLatin1String("Done!")) return;
      finalStatus = status->text();
      skipEnabledAtEnd = d.findChild<QPushButton*>("btn1")->isEnabled();
      done->click();
    });
    poll->start(20);
  });
  QStringList shown;
  TakeOutputList(seam_, shown);
  Frame().Action(cmd::kDecode)->trigger();

  EXPECT_EQ(finalStatus.toStdString(),
            "Decode Operation Aborted! No file written, 2 kept as .partial");
  // The window keeps the summary once the dialog is closed.
  EXPECT_EQ(Frame().statusBar()->currentMessage(), finalStatus);
  EXPECT_FALSE(skipEnabledAtEnd);
  // The sections cut short are kept only as NAME.partial and not listed.
  EXPECT_FALSE(fs::exists(dir_ + "out/a1.bin"));
  EXPECT_FALSE(fs::exists(dir_ + "out/a2.bin"));
  const auto size1 = fs::file_size(dir_ + "out/a1.bin.partial");
  const auto size2 = fs::file_size(dir_ + "out/a2.bin.partial");
  EXPECT_GT(size1, 0u);
  EXPECT_LT(size1, kSize);
  EXPECT_GT(size2, 0u);
  EXPECT_LT(size2, kSize);
  EXPECT_FALSE(fs::exists(dir_ + "out/a3.bin"));
  EXPECT_TRUE(shown.isEmpty());
}

// Counts the paints a widget receives.
class PaintCounter : public QObject {
 public:
  int paints = 0;
  bool eventFilter(QObject* /*watched*/, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    // False passes the event on, so the bar still paints itself and counting changes nothing.
    return false;
  }
};

TEST_F(GuiTest, ManySmallFilesDrawTheBarAtPumpsNotAtEveryStep) {
  // Each section steps the bar 35 times; drawing every step cost about 7 ms
  // a file, a hundred times the decoding itself.
  constexpr int kFiles = 200;
  // The index serves as the name and as the seed, so the outputs can't collide and their contents
  // differ.
  for (int i = 0; i < kFiles; ++i) {
    const std::string name = "a" + std::to_string(i) + ".bin";
    Doc().OnOpenDocument(Write("in/m" + std::to_string(i) + ".eml",
                               MimeMessage(name, RandomBytes(2000, static_cast<unsigned>(i)))));
  }
  Doc().SetDecPath(dir_ + "out/");
  fs::create_directories(dir_ + "out");
  PaintCounter counter;
  int steps = 0;
  seam_.On("CDecodeDlg", [&](QDialog& d) {
    auto* bar = d.findChild<QProgressBar*>("progress1007");
    bar->installEventFilter(&counter);
    // valueChanged is emitted when the value changes, drawn or not, so steps and paints are
    // counted independently.
    QObject::connect(bar, &QProgressBar::valueChanged, &d, [&steps] { ++steps; });
  });
  QStringList shown;
  TakeOutputList(seam_, shown);
  Frame().Action(cmd::kDecode)->trigger();

  EXPECT_EQ(shown.size(), kFiles);
  EXPECT_EQ(fs::file_size(dir_ + "out/a" + std::to_string(kFiles - 1) + ".bin"), 2000u);
  // A loose lower bound: 400 steps for 200 files, where 35 a file would make 7000.
  EXPECT_GE(steps, kFiles * 2);       // every section still steps the bar
  // Fewer than 200 paints means less than one per file on average.
  EXPECT_LT(counter.paints, kFiles);  // but it is drawn only when events are handled
}

TEST_F(GuiTest, EncodeToOneFileAndIndividually) {
  const std::string a = RandomBytes(3000, 4);
  const std::string b = RandomBytes(100, 5);
  const std::string pa = Write("in/a.bin", a);
  const std::string pb = Write("in/b.bin", b);
  fs::create_directories(dir_ + "one");
  fs::create_directories(dir_ + "each");

  Doc().SetEncPath(dir_ + "one/");
  // Mode 1 puts both inputs into one message; mode 0, further down, writes one message for each.
  Doc().SetEncMode(1);
  AddByDoc({pa, pb});
  QStringList shown;
  QString caption;
  TakeOutputList(seam_, shown, &caption);
  Frame().Action(cmd::kEncode)->trigger();
  EXPECT_EQ(caption, QStringLiteral("List of Encoded Files..."));
  // Fatal on failure, because shown[0] is read next.
  ASSERT_EQ(shown.size(), 1);
  const std::string message = Read(Ss(shown[0]));
  // rfind with position 0 can match at the very start alone, so this is a "starts with" test.
  EXPECT_EQ(message.rfind("MIME-Version: 1.0\r\n", 0), 0u);

  // The one message decodes back into both files.
  Doc().SetDecPath(dir_ + "back/");
  fs::create_directories(dir_ + "back");
  // The path is taken from shown before the list is cleared for the next run.
  AddByDoc({Ss(shown[0])});
  shown.clear();
  TakeOutputList(seam_, shown);
  Frame().Action(cmd::kDecode)->trigger();
  EXPECT_EQ(Read(dir_ + "back/a.bin"), a);
  EXPECT_EQ(Read(dir_ + "back/b.bin"), b);

  Doc().SetEncPath(dir_ + "each/");
  Doc().SetEncMode(0);
  AddByDoc({pa, pb});
  // Drops the two decoded paths; left in, they would make the count 4 instead of 2.
  shown.clear();
  TakeOutputList(seam_, shown);
  Frame().Action(cmd::kEncode)->trigger();
  ASSERT_EQ(shown.size(), 2);
  EXPECT_NE(shown[0], shown[1]);
  for (const QString& path : shown) EXPECT_EQ(Read(Ss(path)).rfind("MIME-Version: 1.0\r\n", 0), 0u);
  EXPECT_TRUE(seam_.messages.empty());
}

TEST_F(GuiTest, EncodeClipboardThenDecodeClipboard) {
  const std::string bytes = RandomBytes(20000, 6);
  const std::string pa = Write("in/clip.bin", bytes);
  AddByDoc({pa});
  Frame().Action(cmd::kEncodeClipboard)->trigger();
  // Linux clipboard text: LF line ends only.
  const QString text = QGuiApplication::clipboard()->text();
  EXPECT_TRUE(text.startsWith(QStringLiteral("MIME-Version: 1.0\n")));
  EXPECT_FALSE(text.contains(QLatin1Char('\r')));
  EXPECT_EQ(seam_.dialogs, std::vector<QString>{"CEncodeDlg"});  // no output list after this one
  // The progress window has closed; the status bar says where the text went.
  EXPECT_EQ(Frame().statusBar()->currentMessage(),
            QStringLiteral("Encode to Clipboard Operation Completed!"));
  EXPECT_TRUE(Doc().Files().empty());
  EXPECT_TRUE(Frame().Action(cmd::kDecodeClipboard)->isEnabled());

  // Decoding the clipboard leaves the user's list as it was.
  const std::string listed = Write("in/listed.txt", "nothing encoded here\n");
  AddByDoc({listed});
  Doc().SetDecPath(dir_ + "out/");
  fs::create_directories(dir_ + "out");
  QStringList shown;
  TakeOutputList(seam_, shown);
  Frame().Action(cmd::kDecodeClipboard)->trigger();
  EXPECT_EQ(Doc().Files(), std::vector<std::string>{listed});
  EXPECT_EQ(Lines(), QStringList{Qs(listed)});
  EXPECT_EQ(Read(dir_ + "out/clip.bin"), bytes);
  EXPECT_EQ(shown, QStringList{Qs(dir_ + "out/clip.bin")});
  EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());  // "&Empty Clipboard" is on
  EXPECT_FALSE(Frame().Action(cmd::kDecodeClipboard)->isEnabled());
  EXPECT_TRUE(seam_.messages.empty());
}

TEST_F(GuiTest, MacTextIsConvertedBeforeDecodingOrTheDecodeCancelled) {
  const std::string bytes = RandomBytes(3000, 8);
  std::string mac = MimeMessage("mac.bin", bytes);
  // Turns each CR LF into a lone CR. In "a\r\nb" the match is at 1, the LF at 2 is erased, and i
  // moves to 2, just past the CR, for the next search.
  for (std::size_t i = 0; (i = mac.find("\r\n", i)) != std::string::npos;) mac.erase(i + 1, 1), ++i;
  const std::string in = Write("in/mac.eml", mac);
  Doc().SetDecPath(dir_ + "out/");
  fs::create_directories(dir_ + "out");

  // "&Exit": nothing is decoded and the file stays listed.
  AddByDoc({in});
  // The script for the first run; the one for the second is registered once the cancelled run has
  // been checked.
  seam_.On("CConvertTextDlg", [](QDialog& d) { Click(d, "btn2"); });
  Frame().Action(cmd::kDecode)->trigger();
  // No progress dialog was opened, so the cancel came before the decode began.
  EXPECT_EQ(seam_.dialogs, std::vector<QString>{"CConvertTextDlg"});
  EXPECT_EQ(Doc().Files(), std::vector<std::string>{in});

  seam_.On("CConvertTextDlg", [&](QDialog& d) {
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Convert Text Format (Unix/Mac -->> PC)"));
    EXPECT_EQ(d.findChild<QLineEdit*>("edit1021")->text(), Qs(in));
    // A copy that is kept goes where the outputs go.
    EXPECT_EQ(d.findChild<QLineEdit*>("edit1022")->text(), Qs(dir_ + "out/mac.eml.out"));
    Click(d, "btn1");
  });
  QStringList shown;
  TakeOutputList(seam_, shown);
  // The file isn't added again: it is still listed from the cancelled run.
  Frame().Action(cmd::kDecode)->trigger();
  EXPECT_EQ(Read(in), mac);                                                  // the original is kept
  EXPECT_EQ(Read(dir_ + "out/mac.eml.out"), MimeMessage("mac.bin", bytes));  // CR LF again
  // The converted copy must not land beside the input.
  EXPECT_FALSE(fs::exists(in + ".out"));
  EXPECT_EQ(Read(dir_ + "out/mac.bin"), bytes);
  EXPECT_EQ(shown, QStringList{Qs(dir_ + "out/mac.bin")});
}

TEST_F(GuiTest, SavedPlacementComesBack) {
  Frame().resize(500, 350);
  Frame().move(60, 70);
  const WindowRect saved = Frame().CurrentRect();
  Frame().Action(cmd::kSaveSettings)->trigger();
  ASSERT_TRUE(fs::exists(dir_ + "korv32.ini"));

  // A second application with its own seam and priority control reads the settings the first one
  // has just saved; the ini path is the link between them.
  ScriptSeam seam;
  QuietPriority priority;
  CKorvApp again(CKorvApp::Setup{&seam, dir_ + "korv32.ini", &priority});
  int status = 0;
  ASSERT_TRUE(again.InitInstance({}, status));
  const WindowRect restored = again.Frame().CurrentRect();
  // Width and height are differences of edges, so this compares the size whatever the window's
  // position.
  EXPECT_EQ(restored.right - restored.left, saved.right - saved.left);
  EXPECT_EQ(restored.bottom - restored.top, saved.bottom - saved.top);
  EXPECT_EQ(again.Doc().Placement().left, saved.left);
  EXPECT_EQ(again.Doc().Placement().top, saved.top);
}

TEST_F(GuiTest, ContentsOpensTheBundledGuide) {
  Frame().Action(cmd::kHelp)->trigger();
  // Fatal on failure, because opened[0] is read below.
  ASSERT_EQ(seam_.opened.size(), 1u);
  EXPECT_TRUE(seam_.opened[0].isLocalFile());
  EXPECT_TRUE(seam_.opened[0].toLocalFile().endsWith(QStringLiteral("help/index.html")));
  EXPECT_TRUE(QFileInfo::exists(seam_.opened[0].toLocalFile()));
}

// Builds its applications itself instead of using the fixture, because the arguments have to be
// given to InitInstance.
TEST(GuiCommandLine, RunsTheOperationWithoutShowingTheWindow) {
  ScratchDir scratch;
  ASSERT_TRUE(scratch.Ok());
  const std::string& dir = scratch.Path();
  const std::string bytes = RandomBytes(1000, 7);
  // The stream is a temporary, closed at the end of this statement, so the file is complete before
  // the application reads it.
  std::ofstream(dir + "m.eml", std::ios::binary) << MimeMessage("x.bin", bytes);
  fs::create_directories(dir + "out");
  ScriptSeam seam;
  QuietPriority priority;
  {
    CKorvApp app(CKorvApp::Setup{&seam, dir + "korv32.ini", &priority});
    // Starts at -1 so that the 0 expected below must have been set by InitInstance.
    int status = -1;
    // False means there is no window to keep running for; the decode is already finished when the
    // call returns.
    EXPECT_FALSE(app.InitInstance({"/D", "/NRES", dir + "m.eml", dir + "out"}, status));
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(app.HasFrame());  // no main window at all
  }
  std::ifstream in(dir + "out/x.bin", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), bytes);
  // The progress dialog alone: no list of decoded files was opened in this run.
  EXPECT_EQ(seam.dialogs, std::vector<QString>{"CDecodeDlg"});

  // A command line without an operation (files alone fill the list, so a
  // mistyped switch here): the error, then the window.
  CKorvApp app(CKorvApp::Setup{&seam, dir + "korv32.ini", &priority});
  int status = -1;
  EXPECT_TRUE(app.InitInstance({"/DX", dir + "m.eml"}, status));
  // The seam is shared with the run above, so exactly one text here also shows that the first run
  // raised no message.
  EXPECT_EQ(seam.MessageTexts(), std::vector<std::string>{"Error in command line arguments!"});
  EXPECT_EQ(seam.messages[0].caption, "Korvane32");
  EXPECT_TRUE(app.Frame().isVisible());
}

}  // namespace
}  // namespace korv::test
