// SPDX-License-Identifier: MIT
// The list's columns: what each file holds, found in the background, and
// what the last decode did with it; sorting by a column.
#include <QHeaderView>
#include <QTest>
#include <QTreeView>
#include <cstdlib>

#include "gui/commands.h"
#include "gui/object_names.h"
#include "gui_fixture.h"
#include "gui_mail.h"
#include "support/random_bytes.h"

namespace korv::test {
namespace {

namespace fs = std::filesystem;

struct Row {
  std::string name;  // as listed with "Display &Fullpath" off
  QString size, attachments, formats, parts, status;
};

class Columns : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    Frame().Action(cmd::kFullpath)->trigger();  // names only
  }
  std::vector<Row> Rows() {
    std::vector<Row> rows;
    for (int i = 0; i < Count(); ++i) {
      auto cell = [&](int column) { return Cells(column)[i]; };
      rows.push_back({Ss(cell(FileListModel::kName)), cell(FileListModel::kSize),
                      cell(FileListModel::kAttachments), cell(FileListModel::kFormats),
                      cell(FileListModel::kParts), cell(FileListModel::kStatus)});
    }
    return rows;
  }
  void ExpectRows(const std::vector<Row>& want) {
    const std::vector<Row> got = Rows();
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
      SCOPED_TRACE(want[i].name);
      EXPECT_EQ(got[i].name, want[i].name);
      EXPECT_EQ(got[i].size, want[i].size);
      EXPECT_EQ(got[i].attachments, want[i].attachments);
      EXPECT_EQ(got[i].formats, want[i].formats);
      EXPECT_EQ(got[i].parts, want[i].parts);
      EXPECT_EQ(got[i].status, want[i].status);
    }
  }
  // The three parts mpack splits a 3000-byte file into, as part.01..part.03.
  bool MakeSplitSet() {
    fs::create_directories(dir_ + "split");
    Write("split/pic.bin", RandomBytes(3000, 5));
    const std::string run = "cd '" + dir_ + "split' && mpack -s pics -m 1500 -o part pic.bin " +
                            ">/dev/null 2>&1 && test -f part.03 && ! test -f part.04";
    return std::system(run.c_str()) == 0;
  }
};

// A junk file, a plain mail, a mail with two attachments and a split set
// with its middle part not listed; the set is complete once it is.
TEST_F(Columns, ShowWhatEachFileHolds) {
  if (!MakeSplitSet()) GTEST_SKIP() << "mpack is not installed";
  const std::string two = Write("two.eml", Read(KORV_TEST_DATA "/mail/python_two_attachments.eml"));
  AddByDoc({Write("junk.bin", RandomBytes(500, 1)),
            Write("plain.eml", "From: a@example.org\nSubject: hi\n\nJust text.\n"), two,
            dir_ + "split/part.01", dir_ + "split/part.03"});
  ASSERT_TRUE(Surveyed());
  const QString twoSize = QLocale().formattedDataSize(static_cast<qint64>(fs::file_size(two)), 1,
                                                      QLocale::DataSizeTraditionalFormat);
  auto sizeOf = [&](const std::string& name) {
    return QLocale().formattedDataSize(static_cast<qint64>(fs::file_size(dir_ + name)), 1,
                                       QLocale::DataSizeTraditionalFormat);
  };
  ExpectRows({{"junk.bin", "500 bytes", "0", "", "", ""},
              {"plain.eml", "44 bytes", "0", "", "", ""},
              {"two.eml", twoSize, "2", "MIME", "complete", ""},
              {"part.01", sizeOf("split/part.01"), "1", "MIME", "missing part 2 of 3", ""},
              {"part.03", sizeOf("split/part.03"), "1", "MIME", "missing part 2 of 3", ""}});
  // The tooltips give the full path and the exact size.
  EXPECT_EQ(View().Model().index(0, FileListModel::kName).data(Qt::ToolTipRole).toString(),
            Qs(dir_ + "junk.bin"));
  EXPECT_EQ(View().Model().index(0, FileListModel::kSize).data(Qt::ToolTipRole).toString(),
            QStringLiteral("500 bytes"));

  // After a run the entries left keep their columns and say what happened.
  fs::create_directories(dir_ + "out");
  Doc().SetDecPath(dir_ + "out/");
  Frame().Action(cmd::kDecode)->trigger();
  ExpectRows(
      {{"junk.bin", "500 bytes", "0", "", "", "no attachments"},
       {"plain.eml", "44 bytes", "0", "", "", "no attachments"},
       {"part.01", sizeOf("split/part.01"), "1", "MIME", "missing part 2 of 3", "incomplete"},
       {"part.03", sizeOf("split/part.03"), "1", "MIME", "missing part 2 of 3", "incomplete"}});

  // Once the part missing is listed, its set is complete in every row of it.
  AddByDoc({dir_ + "split/part.02"});
  ASSERT_TRUE(Surveyed());
  EXPECT_EQ(Cells(FileListModel::kParts),
            (QStringList{"", "", "complete", "complete", "complete"}));
}

// A file changed or removed since it was read is read again when the window
// is next shown to the user.
TEST_F(Columns, FollowChangedAndRemovedFiles) {
  const std::string grows = Write("grows.eml", "Subject: nothing yet\n\nText.\n");
  const std::string goes = Write("goes.eml", MimeMessage("a.bin", RandomBytes(900, 2)));
  AddByDoc({grows, goes});
  ASSERT_TRUE(Surveyed());
  EXPECT_EQ(Cells(FileListModel::kAttachments), (QStringList{"0", "1"}));
  Write("grows.eml", MimeMessage("b.bin", RandomBytes(20000, 3)));
  fs::remove(goes);
  View().Model().Recheck();  // as on coming back to the window
  ASSERT_TRUE(QTest::qWaitFor(
      [this] { return Cells(FileListModel::kStatus)[1] == QLatin1String("file not found"); },
      20000));
  EXPECT_EQ(Cells(FileListModel::kAttachments), (QStringList{"1", ""}));
  EXPECT_EQ(Cells(FileListModel::kSize)[1], QString());
}

// Settings that change what a decode finds read every file again.
TEST_F(Columns, FollowTheJoinSetting) {
  if (!MakeSplitSet()) GTEST_SKIP() << "mpack is not installed";
  AddByDoc({dir_ + "split/part.01"});
  ASSERT_TRUE(Surveyed());
  EXPECT_EQ(Cells(FileListModel::kParts), QStringList{"missing parts 2, 3 of 3"});
  Frame().Action(cmd::kNoJoin)->trigger();  // each part decoded on its own
  EXPECT_TRUE(QTest::qWaitFor(
      [this] { return Cells(FileListModel::kParts) == QStringList{"complete"}; }, 20000));
}

// Clicking a column's title sorts the list itself: a decode then takes the
// files in the order shown, and the selection stays with its files.
TEST_F(Columns, SortingByAColumnReordersTheList) {
  const std::string small = Write("b-small.eml", MimeMessage("s.bin", RandomBytes(100, 4)));
  const std::string large = Write("a-large.eml", MimeMessage("l.bin", RandomBytes(30000, 5)));
  const std::string none = Write("c-none.txt", "no attachment here\n");
  AddByDoc({small, large, none});
  ASSERT_TRUE(Surveyed());
  Select(1);  // a-large.eml
  QHeaderView* header = List().header();
  auto click = [&](int column) {
    const QPoint at(header->sectionViewportPosition(column) + 4, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
  };
  click(FileListModel::kSize);
  EXPECT_EQ(Doc().Files(), (std::vector<std::string>{none, small, large}));
  EXPECT_EQ(SelectedRows(), (std::vector<int>{2}));
  click(FileListModel::kSize);  // again: the other way round
  EXPECT_EQ(Doc().Files(), (std::vector<std::string>{large, small, none}));
  EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
  click(FileListModel::kName);
  EXPECT_EQ(Lines(), (QStringList{"a-large.eml", "b-small.eml", "c-none.txt"}));
  // A later edit of the order leaves the list unsorted.
  AddByDoc({Write("0.txt", "x")});
  EXPECT_EQ(header->sortIndicatorSection(), -1);
}

// Adding thousands of files reads none of them: the columns fill in
// afterwards, from the worker.
TEST_F(Columns, AddingManyFilesLeavesTheSurveyForLater) {
  constexpr int kFiles = 5000;
  const std::string mail = MimeMessage("x.bin", RandomBytes(300, 6));
  std::vector<std::string> paths;
  for (int i = 0; i < kFiles; ++i)
    paths.push_back(Write("many/" + std::to_string(i) + ".eml", mail));
  for (const std::string& p : paths) Doc().OnOpenDocument(p);
  EXPECT_EQ(Count(), kFiles);
  EXPECT_GT(View().Model().Unsurveyed(), 0u);
  ASSERT_TRUE(Surveyed());
  EXPECT_EQ(Cells(FileListModel::kAttachments), QStringList(kFiles, QStringLiteral("1")));
}

}  // namespace
}  // namespace korv::test
