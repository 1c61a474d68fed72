// SPDX-License-Identifier: MIT
// The window under test: the real application objects with a scripted seam,
// a quiet priority control and an INI file in a fresh temporary directory.
#pragma once

#include <gtest/gtest.h>

#include <QItemSelectionModel>
#include <QTest>
#include <QTreeView>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/document.h"
#include "gui/file_list_model.h"
#include "gui/korv_app.h"
#include "gui/korv_view.h"
#include "gui/main_frame.h"
#include "platform/priority.h"
#include "script_seam.h"
#include "support/scratch_dir.h"

namespace korv::test {

// Remembers the class it was given and reports it back, starting at Normal, so tests can check
// priority changes without altering the real process.
class QuietPriority : public PriorityControl {
 public:
  PriorityClass GetClass() override { return cls; }
  void SetClass(PriorityClass c) override { cls = c; }
  void SetThreadPriority(ThreadPriority) override {}
  PriorityClass cls = PriorityClass::Normal;
};

// Builds a new application for each test and reaches document, frame and list through it. Helpers
// address files by row in the view's model.
class GuiTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(scratch_.Ok());
    app_ = std::make_unique<CKorvApp>(CKorvApp::Setup{&seam_, dir_ + "korv32.ini", &priority_});
    int status = 0;
    ASSERT_TRUE(app_->InitInstance({}, status));
  }
  // The application holds pointers to seam_ and priority_, so it is destroyed while both still
  // exist.
  void TearDown() override { app_.reset(); }

  CKorvDoc& Doc() { return app_->Doc(); }
  CMainFrame& Frame() { return app_->Frame(); }
  CKorvView& View() { return Frame().View(); }
  QTreeView& List() { return *View().List(); }
  int Count() { return View().Model().rowCount(); }
  // Adds the row to the selection and leaves rows already selected alone.
  void Select(int row) {
    List().selectionModel()->select(View().Model().index(row),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
  // Moves the current row without touching the selection, so tests can set the two apart.
  void SetCurrent(int row) {
    List().selectionModel()->setCurrentIndex(View().Model().index(row),
                                             QItemSelectionModel::NoUpdate);
  }
  bool IsSelected(int row) {
    return List().selectionModel()->isSelected(View().Model().index(row));
  }

  // The name may contain subfolders, which are created first. Binary mode keeps line endings
  // exactly as given.
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = dir_ + name;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  // A file that cannot be opened reads as an empty string.
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Adds paths as if dropped one by one on the window.
  void AddByDoc(std::initializer_list<std::string> paths) {
    for (const std::string& p : paths) Doc().OnOpenDocument(p);
  }
  QStringList Lines() { return Cells(FileListModel::kName); }
  QStringList Cells(int column) {
    QStringList lines;
    for (int i = 0; i < Count(); ++i)
      lines << View().Model().index(i, column).data(Qt::DisplayRole).toString();
    return lines;
  }
  // Waits until every listed file's columns are filled in.
  bool Surveyed() {
    // Runs the event loop while waiting, and returns false if files are still unsurveyed after 30
    // seconds.
    return QTest::qWaitFor([this] { return View().Model().Unsurveyed() == 0; }, 30000);
  }
  std::vector<int> SelectedRows() {
    std::vector<int> rows;
    for (int i = 0; i < Count(); ++i)
      if (IsSelected(i)) rows.push_back(i);
    return rows;
  }

  ScriptSeam seam_;
  QuietPriority priority_;
  ScratchDir scratch_;
  // Initialised from scratch_, so it must stay declared after it.
  const std::string& dir_ = scratch_.Path();
  std::unique_ptr<CKorvApp> app_;
};

}  // namespace korv::test
