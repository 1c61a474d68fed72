// SPDX-License-Identifier: MIT
// Decode Clipboard and what it leaves on the clipboard: the text is taken off
// only once every section it held was written whole.
#include <QClipboard>
#include <QGuiApplication>
#include <QStatusBar>

#include "gui/commands.h"
#include "gui/object_names.h"
#include "gui_fixture.h"
#include "gui_mail.h"
#include "support/random_bytes.h"

namespace korv::test {
namespace {

// One row of the test: what is put on the clipboard, whether the emptying option is on, and what
// must remain and be said afterwards.
struct ClipCase {
  const char* label;
  enum { Encoded, Plain, Empty } text;
  bool emptyClip;     // "&Empty Clipboard"
  // Also true for the Empty rows, where there was no text to begin with.
  bool emptiedAfter;  // the clipboard holds no text afterwards
  std::vector<std::string> messages;
};

class ClipboardSideEffects : public GuiTest, public testing::WithParamInterface<ClipCase> {};

// Each row sets the option, fills the clipboard, runs the command, then compares the clipboard,
// the message boxes and, for encoded text, the file written.
TEST_P(ClipboardSideEffects, TextStaysUnlessDecodedWhole) {
  const ClipCase& c = GetParam();
  const std::string bytes = RandomBytes(3000, 11);
  Doc().SetDecPath(dir_ + "out/");
  std::filesystem::create_directories(dir_ + "out");
  // The command toggles the setting, so it is triggered only when the current value differs;
  // triggering it regardless would flip a setting that is already right.
  if (Doc().GetSettings().EmptyClip != static_cast<int>(c.emptyClip))
    Frame().Action(cmd::kEmptyClip)->trigger();
  ASSERT_EQ(Doc().GetSettings().EmptyClip != 0, c.emptyClip);
  QClipboard* clip = QGuiApplication::clipboard();
  QString text;
  if (c.text == ClipCase::Encoded) text = QString::fromStdString(MimeMessage("clip.bin", bytes));
  if (c.text == ClipCase::Plain) text = QStringLiteral("Lunch at noon?\nSee you there.\n");
  if (text.isEmpty()) {
    clip->clear();
  } else {
    clip->setText(text);
  }
  // Collects each message as it appears, since the status bar itself keeps only the latest one.
  std::vector<QString> statuses;
  QObject::connect(Frame().statusBar(), &QStatusBar::messageChanged,
                   [&statuses](const QString& s) { statuses.push_back(s); });
  // Without text on the clipboard the command is greyed and does nothing.
  EXPECT_EQ(Frame().Action(cmd::kDecodeClipboard)->isEnabled(), c.text != ClipCase::Empty);
  seam_.On("COutputListDlg", [](QDialog& d) { d.accept(); });
  Frame().Action(cmd::kDecodeClipboard)->trigger();

  // In the Empty rows text was never assigned, so both branches compare with an empty string.
  EXPECT_EQ(clip->text(), c.emptiedAfter ? QString() : text);
  EXPECT_EQ(seam_.MessageTexts(), c.messages);
  if (c.text == ClipCase::Encoded) {
    EXPECT_EQ(Read(dir_ + "out/clip.bin"), bytes);
  }
  // No text names the temporary copy the clipboard's text is read from.
  std::vector<QString> texts = statuses;
  for (const std::string& m : seam_.MessageTexts()) texts.push_back(QString::fromStdString(m));
  for (const QString& t : texts) {
    EXPECT_FALSE(t.contains(QStringLiteral("_qz")) || t.contains(QStringLiteral(".tmp")) ||
                 t.contains(QStringLiteral("Temporary File -")) ||
                 t.contains(QStringLiteral("(Temporary File)")))
        << Ss(t);
  }
  // The clipboard is shared by the whole application, so text a row leaves in place, as
  // PlainEmptyOn does, would otherwise still be there for the next test.
  clip->clear();
}

const std::vector<std::string> kNoData{"The clipboard holds no encoded data."};

// Three kinds of text, each with the option on and off. Only EncodedEmptyOn loses its text:
// PlainEmptyOn has the option on too, but nothing was decoded, so its text stays and the message
// is shown.
INSTANTIATE_TEST_SUITE_P(
    Gui, ClipboardSideEffects,
    testing::Values(ClipCase{"EncodedEmptyOn", ClipCase::Encoded, true, true, {}},
                    ClipCase{"EncodedEmptyOff", ClipCase::Encoded, false, false, {}},
                    ClipCase{"PlainEmptyOn", ClipCase::Plain, true, false, kNoData},
                    ClipCase{"PlainEmptyOff", ClipCase::Plain, false, false, kNoData},
                    ClipCase{"EmptyEmptyOn", ClipCase::Empty, true, true, {}},
                    ClipCase{"EmptyEmptyOff", ClipCase::Empty, false, true, {}}),
    [](const testing::TestParamInfo<ClipCase>& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace korv::test
