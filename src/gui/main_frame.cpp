// SPDX-License-Identifier: MIT
#include "gui/main_frame.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

#include "app/document.h"
#include "gui/about_dlg.h"
#include "gui/commands.h"
#include "gui/drop_highlight.h"
#include "gui/dropped_files.h"
#include "gui/file_list_model.h"
#include "gui/korv_view.h"
#include "gui/object_names.h"
#include "gui/recent_places.h"
#include "gui/svg_icon.h"
#include "gui/ui_seam.h"

namespace korv {

using namespace cmd;

// Runs the main window: one QAction is made per row of the command table, and menus and toolbar
// share those actions. A triggered action goes to OnCommand, which runs the row's function, saves
// changed settings, syncs the view with the document and refreshes the actions and counts. Dropped
// and recent files bypass OnCommand and do the sync and refresh themselves. The free functions at
// the top work out the window's rectangle, first from the saved placement and again once the
// frame's size is known.
QRect InitialPlacement(const WindowPlacement& p, const QSize& screen) {
  // A saved rectangle counts only when its right and bottom edges are positive: 100, 80, 900, 680
  // gives 800 x 600 at (100, 80).
  if (p.right > 0 && p.bottom > 0) return QRect(p.left, p.top, p.right - p.left, p.bottom - p.top);
  // Otherwise half the screen, but at least 400 x 300, offset by half its own size. A 1920 x 1080
  // screen gives 960 x 540 at (480, 270), which is centred.
  const int height = screen.height() / 2 > 300 ? screen.height() / 2 : 300;
  const int width = screen.width() / 2 > 400 ? screen.width() / 2 : 400;
  return QRect(width / 2, height / 2, width, height);
}

// Shrinks the rectangle to the area first, then shifts it inside. In an area of 1920 x 1040 at the
// origin, 800 x 600 at (1500, 900) moves to (1120, 440).
QRect ClampToArea(const QRect& wanted, const QRect& available) {
  QRect r(wanted.topLeft(), wanted.size().boundedTo(available.size()));
  if (r.right() > available.right()) r.moveRight(available.right());
  if (r.bottom() > available.bottom()) r.moveBottom(available.bottom());
  // Since the size already fits, pulling in the left and top edges can't push the right or bottom
  // ones out again.
  if (r.left() < available.left()) r.moveLeft(available.left());
  if (r.top() < available.top()) r.moveTop(available.top());
  return r;
}

// Clamps the window with its frame and gives back the contents' rectangle. With a title bar of 30
// pixels, contents at the very top of the area move down to 30.
QRect FitWithFrame(const QRect& client, const QMargins& frame, const QRect& available) {
  return ClampToArea(client.marginsAdded(frame), available).marginsRemoved(frame);
}

CMainFrame::CMainFrame(CKorvDoc& doc, UiSeam& seam, RecentPlaces& places)
    : doc_(doc), seam_(seam), places_(places) {
  setObjectName(QStringLiteral("CMainFrame"));
  setWindowTitle(QStringLiteral("Korvane32"));
  setWindowIcon(SvgIcon(QStringLiteral(":/icons/korvane32.svg")));
  setAcceptDrops(true);

  // The view must exist before BuildStatusBar, which reads the counts from it. BuildActions
  // likewise has to precede the menus and the toolbar, which take their items from actions_.
  view_ = new CKorvView(this, doc_, seam_);
  setCentralWidget(view_);
  dropHighlight_ = new DropHighlight(view_);
  BuildActions();
  BuildMenus();
  BuildToolBar();
  BuildStatusBar();

  // A rectangle saved on a larger screen, or at a smaller scale, is brought
  // back onto the screen it lands on, title and status bar in sight.
  const QRect wanted = InitialPlacement(
      doc_.Placement(), QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->size()
                                                         : QSize(800, 600));
  // No screen is found when the centre lies outside all of them, say after a monitor was removed;
  // the primary one serves then.
  QScreen* screen = QGuiApplication::screenAt(wanted.center());
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  const QRect r = screen ? ClampToArea(wanted, screen->availableGeometry()) : wanted;
  resize(r.size());
  move(r.topLeft());

  connect(view_, &CKorvView::ListChanged, this, &CMainFrame::UpdateCommandUi);
  connect(view_, &CKorvView::CommandRequested, this, &CMainFrame::OnCommand);
  // Another program can change the clipboard at any time, so the commands' state is worked out
  // again then.
  connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this,
          &CMainFrame::UpdateCommandUi);
}

CMainFrame::~CMainFrame() = default;

void CMainFrame::BuildActions() {
  std::map<cmd::Group, QActionGroup*> groups;
  for (const Command& c : Commands()) {
    // The key after "\t" is shown by the menu from the shortcut; kept out of
    // the text, it stays out of the name a screen reader says.
    const QString text = tr(c.text);
    // A text such as "Delete\tDel" becomes the name "Delete" and the key "Del".
    const qsizetype tab = text.indexOf(QLatin1Char('\t'));
    auto* a = new QAction(tab < 0 ? text : text.left(tab), this);
    a->setObjectName(ObjName("action", c.id));
    a->setCheckable(c.checked != nullptr);
    if (c.keys != nullptr) {
      a->setShortcuts(QKeySequence::listFromString(QLatin1String(c.keys)));
    } else if (tab >= 0) {
      // A key another widget handles (Del belongs to the list): shown, and
      // bound only while the menu itself has the keyboard.
      a->setShortcut(QKeySequence(text.mid(tab + 1)));
      a->setShortcutContext(Qt::WidgetShortcut);
    }
    // The prompt holds two texts: what comes before the line break goes to the status bar, what
    // follows becomes the tool tip.
    if (c.prompt != nullptr) {
      const QString p = tr(c.prompt);
      const qsizetype nl = p.indexOf(QLatin1Char('\n'));
      a->setStatusTip(nl < 0 ? p : p.left(nl));
      if (nl >= 0) a->setToolTip(p.mid(nl + 1));
    }
    if (c.image != nullptr)
      a->setIcon(SvgIcon(QStringLiteral(":/toolbar/%1.svg").arg(QLatin1String(c.image))));
    if (c.group != cmd::Group::None) {
      // A reference into the map: the first command of a group finds null here and stores the new
      // group for the others.
      QActionGroup*& group = groups[c.group];
      if (group == nullptr) {
        group = new QActionGroup(this);
        // A value read from the file outside the group's range checks no item.
        group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
      }
      group->addAction(a);
    }
    const int id = c.id;
    // triggered comes from the user's activation, not from setChecked, so refreshing the check
    // marks in UpdateCommandUi runs no command.
    connect(a, &QAction::triggered, this, [this, id] { OnCommand(id); });
    actions_[id] = a;
  }
}

// Gives null for an unknown id, where the actions_.at calls elsewhere throw.
QAction* CMainFrame::Action(int id) const {
  auto it = actions_.find(id);
  return it == actions_.end() ? nullptr : it->second;
}

// A null parent puts the menu on the menu bar. Each menu refreshes the commands just before it
// opens, so its checks and grayed items are current.
QMenu* CMainFrame::AddMenu(QMenu* parent, const QString& title) {
  QMenu* menu = parent ? parent->addMenu(title) : menuBar()->addMenu(title);
  connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandUi);
  return menu;
}

// An id of 0 stands for a separator. Any other must be in the command table, or at() throws while
// the window is being built.
void CMainFrame::AddItems(QMenu* menu, std::initializer_list<int> ids) {
  for (int id : ids) {
    if (id == 0) {
      menu->addSeparator();
    } else {
      menu->addAction(actions_.at(id));
    }
  }
}

void CMainFrame::BuildMenus() {
  menuBar()->setObjectName(QStringLiteral("menu128"));
  QMenu* file = AddMenu(nullptr, tr("&File"));
  AddItems(file, {kNew, 0, kAddFiles, kAddMailbox, kDecode, kEncode, 0, kDecodeClipboard,
                  kEncodeClipboard, 0});
  recent_ = AddMenu(file, tr("&Recent Files"));
  recent_->setObjectName(QStringLiteral("menuRecent"));
  connect(recent_, &QMenu::aboutToShow, this, &CMainFrame::FillRecentMenu);
  FillRecentMenu();
  AddItems(file, {0, kExit});
  AddItems(AddMenu(nullptr, tr("&Edit")), {kCut, kPaste, kDelete, kClearBuffer, 0, kMoveUp,
                                           kMoveDown, 0, kDeselectAll, 0, kDetails, kRename});
  QMenu* formats = AddMenu(nullptr, tr("&CodeFormat"));
  // Taken from the table, so a new row in the Format group appears here by itself.
  for (const Command& c : Commands())
    if (c.group == Group::Format) AddItems(formats, {c.id});
  QMenu* options = AddMenu(nullptr, tr("&Options"));
  // Preparing the menu that holds "(4) &Idle State" sets the process class again.
  connect(options, &QMenu::aboutToShow, this, [this] { doc_.UpdateIdleState(); });
  AddItems(AddMenu(options, tr("&Decoding")), {kDecPath,        kDecPathClear,
                                               kFastDec,        0,
                                               kDetectHeader,   kDetectContents,
                                               kDetectManual,   0,
                                               kAutoJoin,       kNoJoin,
                                               kJoinAll,        0,
                                               kConfirmJoin,    0,
                                               kDecDefault,     kEmptyClip,
                                               kValidateCrlf,   0,
                                               kKeepContainers, kTnefBody});
  AddItems(AddMenu(options, tr("&Encoding")),
           {kEncPath, kEncPathClear, 0, kEncOneFile, kEncIndividually, 0, kEncDefault});
  AddItems(options, {0, kCloseDialog, kShowOutput, kFullpath, 0, kIdleState});
  // The priorities between lowest and time critical are reached by counting on from kPriLowest, so
  // their ids must stay consecutive.
  AddItems(AddMenu(options, tr("&Priorities")),
           {kPriIdle, kPriLowest, kPriLowest + 1, kPriLowest + 2, kPriLowest + 3, kPriLowest + 4,
            kPriTimeCritical});
  AddItems(options, {0, kSaveSettings});
  AddItems(AddMenu(nullptr, tr("&View")), {kToolbar, kStatusBar});
  AddItems(AddMenu(nullptr, tr("&Help")), {kAbout, kHelp});
}

// Rebuilds the menu at each opening, since the places may have changed meanwhile. The path is put
// into the text last, so a "%1" within a file name is left alone.
void CMainFrame::FillRecentMenu() {
  recent_->clear();
  int n = 0;
  for (const std::string& path : places_.RecentFiles()) {
    // "&1 name", so that each entry has a key of its own.
    QAction* a = recent_->addAction(QStringLiteral("&%1 %2").arg(++n).arg(Qs(path)));
    a->setObjectName(QStringLiteral("recent%1").arg(n));
    // The path is captured by value, because the loop's reference is gone by the time the item is
    // chosen.
    connect(a, &QAction::triggered, this, [this, path] {
      AddDroppedPaths(doc_, places_, {path});
      view_->Sync();
      UpdateCommandUi();
      TakeFocus();
    });
  }
  if (n == 0) recent_->addAction(tr("(none)"))->setEnabled(false);
  recent_->addSeparator();
  QAction* clear = recent_->addAction(tr("&Clear Recent Files"));
  clear->setObjectName(QStringLiteral("recentClear"));
  clear->setEnabled(n > 0);
  // The menu isn't rebuilt here; its next opening does that.
  connect(clear, &QAction::triggered, this, [this] { places_.ClearRecent(); });
}

void CMainFrame::BuildToolBar() {
  toolBar_ = new QToolBar(tr("Toolbar"), this);
  toolBar_->setObjectName(ObjName("toolbar", 128));
  // The images are drawn for 35 x 26 pixels and scale with the screen; the
  // bar's own extension button takes whatever doesn't fit.
  toolBar_->setIconSize(QSize(35, 26));
  toolBar_->setAllowedAreas(Qt::AllToolBarAreas);
  addToolBar(Qt::TopToolBarArea, toolBar_);
  // The bar's own button for the tools that don't fit.
  if (auto* more = toolBar_->findChild<QWidget*>(QStringLiteral("qt_toolbar_ext_button")))
    more->setAccessibleName(tr("More tools"));
  for (int id : std::initializer_list<int>{kAddFiles, kDecode, kEncode, 0, kDecodeClipboard,
                                           kEncodeClipboard, 0, kMoveUp, kMoveDown, kNew, kAbout}) {
    if (id == 0) {
      toolBar_->addSeparator();
    } else {
      toolBar_->addAction(actions_.at(id));
    }
  }
}

void CMainFrame::BuildStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setObjectName(ObjName("statusbar", 59393));
  ready_ = new QLabel(tr("Ready"), bar);
  ready_->setObjectName(QStringLiteral("paneReady"));
  // An ordinary widget, which a temporary message may cover. The panes below are permanent ones,
  // so the counts stay in sight meanwhile.
  bar->addWidget(ready_, 1);
  auto pane = [bar](int id, const QString& sizing) {
    auto* label = new QLabel(bar);
    label->setObjectName(ObjName("pane", id));
    // Sized for a sample text, so that the panes keep their width while the counts grow.
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance(sizing) + 8);
    bar->addPermanentWidget(label);
    return label;
  };
  sel_ = pane(kPaneSel, QStringLiteral("Sel:________"));
  tot_ = pane(kPaneTot, QStringLiteral("Tot:________"));
  UpdatePanes();
}

void CMainFrame::UpdatePanes() {
  sel_->setText(QStringLiteral("Sel: %1").arg(view_->SelectedCount()));
  tot_->setText(QStringLiteral("Tot: %1").arg(view_->Total()));
}

// Brings every action in line with the document, the window and the view. A command without a test
// for enabled or checked keeps that state as it is.
void CMainFrame::UpdateCommandUi() {
  const Target target{doc_, *this, *view_};
  for (const Command& c : Commands()) {
    QAction* a = actions_.at(c.id);
    if (c.enabled != nullptr) a->setEnabled(c.enabled(target));
    if (c.checked != nullptr) a->setChecked(c.checked(target));
  }
  UpdatePanes();
}

void CMainFrame::OnCommand(int id) {
  // A copy, not a reference: it is compared with the settings after the command has run.
  const Settings before = doc_.GetSettings();
  if (const Command* c = Find(id)) c->run(Target{doc_, *this, *view_});
  // Saving by command is left out, so that it isn't followed by an automatic save as well.
  if (id != kSaveSettings && !(doc_.GetSettings() == before)) {
    SaveChangedSettings();
    view_->Model().Recheck();  // another detect or join mode reads files differently
  }
  // The document may have changed the list behind the view's back.
  view_->Sync();
  UpdateCommandUi();
  TakeFocus();
}

void CMainFrame::TakeFocus() {
  // While a dialog is open the keyboard belongs to it, and a hidden window has no use for it.
  if (!isVisible() || QApplication::activeModalWidget() != nullptr) return;
  // Without a window manager nobody else hands the keyboard back.
  activateWindow();
  raise();
  view_->FocusList();
}

// An empty list is cleared without a question. With any answer but Yes, the document and the view
// stay untouched.
void CMainFrame::NewClear() {
  // There is no undo: a list is emptied only once the user says so.
  if (const std::size_t n = doc_.Files().size(); n > 0) {
    Message ask{"Remove all " + std::to_string(n) + (n == 1 ? " file" : " files") +
                    " from the list?\nThe files themselves stay on disk.",
                "New/Clear", Buttons::YesNo, Icon::Question};
    // Makes No the preselected answer, so that a hasty Enter keeps the list.
    ask.defaultNo = true;
    if (seam_.ShowMessage(this, ask) != Answer::Yes) return;
  }
  doc_.OnNewDocument();
  // Comes after the document was emptied, because it shows the list as it then stands.
  view_->OnInitialUpdate();
}

void CMainFrame::SaveSettings() {
  if (doc_.SaveSettings(CurrentRect()))
    statusBar()->showMessage(tr("Settings saved to %1").arg(Qs(doc_.IniPath())), 5000);
}

// Called after each command that changed a setting. The second argument is true until a save
// fails, then false until one succeeds again, which sets a first failure apart from repeated ones.
void CMainFrame::SaveChangedSettings() {
  if (doc_.SaveSettings(CurrentRect(), !autoSaveFailed_)) {
    autoSaveFailed_ = false;
    statusBar()->showMessage(tr("Settings saved to %1").arg(Qs(doc_.IniPath())), 5000);
    return;
  }
  autoSaveFailed_ = true;
  statusBar()->showMessage(tr("Unable to save the settings to: %1").arg(Qs(doc_.IniPath())), 5000);
}

// isVisibleTo tells whether the bar would show along with the window, so the answer also holds
// while the window itself is hidden.
void CMainFrame::ToggleToolBar() { toolBar_->setVisible(!toolBar_->isVisibleTo(this)); }

void CMainFrame::ToggleStatusBar() { statusBar()->setVisible(!statusBar()->isVisibleTo(this)); }

bool CMainFrame::ToolBarShown() const { return toolBar_->isVisibleTo(this); }

bool CMainFrame::StatusBarShown() const { return statusBar()->isVisibleTo(this); }

void CMainFrame::ShowAbout() {
  CAboutDlg about(this);
  seam_.Exec(about);
}

WindowRect CMainFrame::CurrentRect() const {
  // The window's position with the size of its contents: restoring it gives
  // back the same window.
  const QPoint at = frameGeometry().topLeft();
  // A frame at (100, 80) around contents of 800 x 600 gives 100, 80, 900, 680. InitialPlacement
  // turns that back into the same size and position.
  return WindowRect{at.x(), at.y(), at.x() + width(), at.y() + height()};
}

void CMainFrame::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // Only the first showing is fitted; later ones leave the window where the user put it.
  if (frameFitted_) return;
  frameFitted_ = true;
  // The rectangle was fitted before the window had a frame; the window
  // manager tells its size only once the window is on screen.
  QTimer::singleShot(250, this, &CMainFrame::FitFrameOnScreen);
}

void CMainFrame::FitFrameOnScreen() {
  // The window manager decides the size of a maximized or full-screen window.
  if (isMaximized() || isFullScreen() || screen() == nullptr) return;
  const QRect inner = geometry();
  const QRect outer = frameGeometry();
  // The frame's thickness on each side: with the frame's top at 80 and the contents' at 110, the
  // top margin is 30.
  const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(),
                       outer.right() - inner.right(), outer.bottom() - inner.bottom());
  const QRect fitted = FitWithFrame(inner, frame, screen()->availableGeometry());
  if (fitted == inner) return;
  resize(fitted.size());
  move(fitted.topLeft() - QPoint(frame.left(), frame.top()));  // move() places the frame
}

void CMainFrame::closeEvent(QCloseEvent* event) {
  // A refused close must come before any shutdown step, so that the window goes on working with
  // its document and survey intact.
  if (!doc_.CanCloseFrame()) {
    event->ignore();
    return;
  }
  doc_.OnCloseDocument();
  view_->Model().StopSurvey();
  event->accept();
}

namespace {

// Only local files are taken, and always as a copy: a source told "moved"
// may delete its originals.
bool AcceptDrag(QDropEvent* event) {
  if (!AllLocalFiles(event->mimeData())) {
    event->ignore();
    return false;
  }
  // Followed by accept() rather than acceptProposedAction(), which would put the source's proposed
  // action back in place of the copy.
  event->setDropAction(Qt::CopyAction);
  event->accept();
  return true;
}

}  // namespace

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
  dropHighlight_->SetShown(AcceptDrag(event));
}

// The pointer's moves are answered one by one, so the copy action is set again here and the
// highlight follows the answer.
void CMainFrame::dragMoveEvent(QDragMoveEvent* event) {
  dropHighlight_->SetShown(AcceptDrag(event));
}

void CMainFrame::dragLeaveEvent(QDragLeaveEvent* event) {
  QMainWindow::dragLeaveEvent(event);
  dropHighlight_->SetShown(false);
}

void CMainFrame::dropEvent(QDropEvent* event) {
  // A drop isn't followed by a leave event, so the highlight has to go here, whether or not the
  // files are taken.
  dropHighlight_->SetShown(false);
  if (!AcceptDrag(event)) return;
  std::vector<std::string> paths;
  for (const QUrl& url : event->mimeData()->urls()) paths.push_back(Ss(url.toLocalFile()));
  AddDroppedPaths(doc_, places_, paths);
  // The paths went straight into the document, so the view has to catch up before the counts and
  // commands are refreshed.
  view_->Sync();
  UpdateCommandUi();
  TakeFocus();
}

}  // namespace korv
