// SPDX-License-Identifier: MIT
// CMainFrame: the one main window with menu 128, toolbar 128, the status bar
// (message pane, "Sel:" and "Tot:") and the file list view. Commands go to
// the view or the document; their enabling and check marks are refreshed
// whenever a menu opens and after every change.
#pragma once

#include <QMainWindow>
#include <QRect>
#include <map>

#include "app/settings.h"

class QAction;
class QLabel;
class QMenu;
class QToolBar;

namespace korv {

class CKorvDoc;
class CKorvView;
class UiSeam;

// Where the main window starts: the saved rectangle when its right and bottom
// are above 0, else half the screen (at least 400 x 300) centred on it.
QRect InitialPlacement(const WindowPlacement& placement, const QSize& screen);

class CMainFrame : public QMainWindow {
  Q_OBJECT

 public:
  CMainFrame(CKorvDoc& doc, UiSeam& seam);

  CKorvView& View() { return *view_; }
  QAction* Action(int id) const;
  // Runs one command, as its menu item, toolbar button, key or context menu does.
  void OnCommand(int id);
  void UpdateCommandUi();
  WindowRect CurrentRect() const;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  QAction* MakeAction(int id, const QString& text, bool checkable = false);
  QMenu* AddMenu(QMenu* parent, const QString& title);
  void AddItems(QMenu* menu, std::initializer_list<int> ids);
  void BuildMenus();
  void BuildToolBar();
  void BuildStatusBar();
  void UpdatePanes();
  void ShowAbout();

  CKorvDoc& doc_;
  UiSeam& seam_;
  CKorvView* view_;
  QToolBar* toolBar_ = nullptr;
  QLabel* sel_ = nullptr;
  QLabel* tot_ = nullptr;
  std::map<int, QAction*> actions_;
};

}  // namespace korv
