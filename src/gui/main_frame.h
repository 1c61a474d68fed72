// SPDX-License-Identifier: MIT
// CMainFrame: the one main window with menu 128, toolbar 128, the status bar
// (message pane, "Sel:" and "Tot:") and the file list view. Commands come
// from the table in commands.h; their enabling and check marks are refreshed
// whenever a menu opens and after every change.
#pragma once

#include <QMainWindow>
#include <QRect>
#include <map>
#include <memory>

#include "app/settings.h"

class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QToolBar;

namespace korv {

class CKorvDoc;
class CKorvView;
class DropHighlight;
class RecentPlaces;
class UiSeam;

// Where the main window starts: the saved rectangle when its right and bottom
// are above 0, else half the screen (at least 400 x 300) centred on it.
QRect InitialPlacement(const WindowPlacement& placement, const QSize& screen);
// `wanted` moved and, where it must be, shrunk so that all of it lies in
// `available` (a screen's area without its panels).
QRect ClampToArea(const QRect& wanted, const QRect& available);
// The window's inner rectangle `client` moved and shrunk so that it and its
// window manager's frame lie in `available`: title and status bar in sight.
QRect FitWithFrame(const QRect& client, const QMargins& frame, const QRect& available);

class CMainFrame : public QMainWindow {
  Q_OBJECT

 public:
  CMainFrame(CKorvDoc& doc, UiSeam& seam, RecentPlaces& places);
  ~CMainFrame() override;

  CKorvView& View() { return *view_; }
  QAction* Action(int id) const;
  QMenu* RecentMenu() const { return recent_; }
  // Runs one command, as its menu item, toolbar button, key or context menu does.
  void OnCommand(int id);
  void UpdateCommandUi();
  WindowRect CurrentRect() const;
  // Gives the keyboard back to the window and its list (after a dialog, at start).
  void TakeFocus();

  // Commands of the frame itself.
  void NewClear();
  void SaveSettings();
  // Keeps a changed setting at once. A file that can't be written is reported
  // the first time only; later failures are said in the status bar.
  void SaveChangedSettings();
  void ShowAbout();
  void ToggleToolBar();
  void ToggleStatusBar();
  bool ToolBarShown() const;
  bool StatusBarShown() const;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void BuildActions();
  QMenu* AddMenu(QMenu* parent, const QString& title);
  void AddItems(QMenu* menu, std::initializer_list<int> ids);
  void BuildMenus();
  void BuildToolBar();
  void BuildStatusBar();
  void FillRecentMenu();
  void UpdatePanes();

  CKorvDoc& doc_;
  UiSeam& seam_;
  RecentPlaces& places_;
  CKorvView* view_;
  DropHighlight* dropHighlight_;
  QToolBar* toolBar_ = nullptr;
  QMenu* recent_ = nullptr;
  QLabel* ready_ = nullptr;
  QLabel* sel_ = nullptr;
  QLabel* tot_ = nullptr;
  std::map<int, QAction*> actions_;
  bool autoSaveFailed_ = false;
  bool frameFitted_ = false;
  void FitFrameOnScreen();
};

}  // namespace korv
