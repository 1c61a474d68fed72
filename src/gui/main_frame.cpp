// SPDX-License-Identifier: MIT
#include "gui/main_frame.h"

#include <QAction>
#include <QClipboard>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>
#include <QUrl>

#include "app/document.h"
#include "gui/about_dlg.h"
#include "gui/commands.h"
#include "gui/korv_view.h"
#include "gui/object_names.h"
#include "gui/ui_seam.h"

namespace korv {

using namespace cmd;

QRect InitialPlacement(const WindowPlacement& p, const QSize& screen) {
  if (p.right > 0 && p.bottom > 0) return QRect(p.left, p.top, p.right - p.left, p.bottom - p.top);
  const int height = screen.height() / 2 > 300 ? screen.height() / 2 : 300;
  const int width = screen.width() / 2 > 400 ? screen.width() / 2 : 400;
  return QRect(width / 2, height / 2, width, height);
}

CMainFrame::CMainFrame(CKorvDoc& doc, UiSeam& seam) : doc_(doc), seam_(seam) {
  setObjectName(QStringLiteral("CMainFrame"));
  setWindowTitle(QStringLiteral("Korvane32"));
  setWindowIcon(QIcon(QStringLiteral(":/icons/korvane32.png")));
  setAcceptDrops(true);

  view_ = new CKorvView(this, doc_, seam_);
  setCentralWidget(view_);
  BuildMenus();
  BuildToolBar();
  BuildStatusBar();

  const QScreen* screen = QGuiApplication::primaryScreen();
  const QRect r = InitialPlacement(doc_.Placement(), screen ? screen->size() : QSize(800, 600));
  resize(r.size());
  move(r.topLeft());

  connect(view_, &CKorvView::ListChanged, this, &CMainFrame::UpdateCommandUi);
  connect(view_, &CKorvView::CommandRequested, this, &CMainFrame::OnCommand);
  connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this,
          &CMainFrame::UpdateCommandUi);
}

QAction* CMainFrame::MakeAction(int id, const QString& text, bool checkable) {
  auto* a = new QAction(text, this);
  a->setObjectName(ObjName("action", id));
  a->setCheckable(checkable);
  if (const char* prompt = Prompt(id)) {
    const QString p = QString::fromLatin1(prompt);
    const qsizetype nl = p.indexOf(QLatin1Char('\n'));
    a->setStatusTip(nl < 0 ? p : p.left(nl));
    if (nl >= 0) a->setToolTip(p.mid(nl + 1));
  }
  connect(a, &QAction::triggered, this, [this, id] { OnCommand(id); });
  actions_[id] = a;
  return a;
}

QAction* CMainFrame::Action(int id) const {
  auto it = actions_.find(id);
  return it == actions_.end() ? nullptr : it->second;
}

QMenu* CMainFrame::AddMenu(QMenu* parent, const QString& title) {
  QMenu* menu = parent ? parent->addMenu(title) : menuBar()->addMenu(title);
  connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandUi);
  return menu;
}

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
  MakeAction(kNew, tr("&New/Clear\tCtrl+N"));
  MakeAction(kAddFiles, tr("&Add File(s)\tF2"))->setShortcut(Qt::Key_F2);
  MakeAction(kDecode, tr("&Decode\tF3"))->setShortcut(Qt::Key_F3);
  MakeAction(kEncode, tr("&Encode\tF4"))->setShortcut(Qt::Key_F4);
  MakeAction(kDecodeClipboard, tr("Decode Clipboard\tF5"))->setShortcut(Qt::Key_F5);
  MakeAction(kEncodeClipboard, tr("Encode Clipboard\tF6"))->setShortcut(Qt::Key_F6);
  MakeAction(kExit, tr("E&xit"));
  MakeAction(kCut, tr("&Cut\tCtrl+X"))
      ->setShortcuts(
          {QKeySequence(Qt::CTRL | Qt::Key_X), QKeySequence(Qt::SHIFT | Qt::Key_Delete)});
  MakeAction(kPaste, tr("&Paste\tCtrl+V"))->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
  // The Delete key itself belongs to the list box.
  MakeAction(kDelete, tr("&Delete\tDel"));
  MakeAction(kClearBuffer, tr("Clear &Buffer"));
  MakeAction(kMoveUp, tr("Move &Up"));
  MakeAction(kMoveDown, tr("Move D&own"));
  MakeAction(kDeselectAll, tr("Deselect &All"));
  MakeAction(kFormatMime, tr("&MIME (Base 64)"), true);
  MakeAction(kFormatMime + 1, tr("&UUD / UUE"), true);
  MakeAction(kFormatMime + 2, tr("&XXD / XXE"), true);
  MakeAction(kFormatMime + 3, tr("BtoA / &AtoB"), true);
  MakeAction(kFormatBinHex, tr("&Binhex"), true);
  MakeAction(kFormatYenc, tr("&yEnc"), true);
  MakeAction(kDecPath, tr("&Set Default Directory"));
  MakeAction(kFastDec, tr("&Fast Decoding (MIME, UU, XX)"), true);
  MakeAction(kDetectHeader, tr("Auto Detect -- &1"), true);
  MakeAction(kDetectContents, tr("Auto Detect -- &2"), true);
  MakeAction(kDetectManual, tr("&Manual - No Detecting"), true);
  MakeAction(kAutoJoin, tr("&Auto Join Sections"), true);
  MakeAction(kNoJoin, tr("&No Joining Sections"), true);
  MakeAction(kJoinAll, tr("&Join all attachments"), true);
  MakeAction(kConfirmJoin, tr("&Confirm Joining Sections"), true);
  MakeAction(kDecDefault, tr("Use &Default Filename"), true);
  MakeAction(kEmptyClip, tr("&Empty Clipboard"), true);
  MakeAction(kValidateCrlf, tr("Validate File(s) for CR/LF"), true);
  MakeAction(kEncPath, tr("&Set DefaultDirectory"));
  MakeAction(kEncOneFile, tr("Save All to &One File"), true);
  MakeAction(kEncIndividually, tr("Save Files &Individually"), true);
  MakeAction(kEncDefault, tr("Use &Default Filename"), true);
  MakeAction(kCloseDialog, tr("&Close dialog on done"), true);
  MakeAction(kShowOutput, tr("Show output files"), true);
  MakeAction(kFullpath, tr("Display &Fullpath"), true);
  MakeAction(kIdleState, tr("(4) &Idle State"), true);
  MakeAction(kPriIdle, tr("(1) &Idle"), true);
  MakeAction(kPriLowest, tr("(6) &Lowest"), true);
  MakeAction(kPriLowest + 1, tr("(7) &Below Normal"), true);
  MakeAction(kPriLowest + 2, tr("(8) &Normal"), true);
  MakeAction(kPriLowest + 3, tr("(9) &Above Normal"), true);
  MakeAction(kPriLowest + 4, tr("(10) &Highest"), true);
  MakeAction(kPriTimeCritical, tr("(15) &TIME CRITICAL"), true);
  MakeAction(kSaveSettings, tr("&Save Settings"));
  MakeAction(kToolbar, tr("&Toolbar"), true);
  MakeAction(kStatusBar, tr("&Status Bar"), true);
  MakeAction(kAbout, tr("&About..."));
  MakeAction(kHelp, tr("&Contents"));

  AddItems(AddMenu(nullptr, tr("&File")),
           {kNew, 0, kAddFiles, kDecode, kEncode, 0, kDecodeClipboard, kEncodeClipboard, 0, kExit});
  AddItems(AddMenu(nullptr, tr("&Edit")),
           {kCut, kPaste, kDelete, kClearBuffer, 0, kMoveUp, kMoveDown, 0, kDeselectAll});
  AddItems(AddMenu(nullptr, tr("&CodeFormat")), {kFormatMime, kFormatMime + 1, kFormatMime + 2,
                                                 kFormatMime + 3, kFormatBinHex, kFormatYenc});
  QMenu* options = AddMenu(nullptr, tr("&Options"));
  // Preparing the menu that holds "(4) &Idle State" sets the process class again.
  connect(options, &QMenu::aboutToShow, this, [this] { doc_.UpdateIdleState(); });
  AddItems(AddMenu(options, tr("&Decoding")),
           {kDecPath, kFastDec, 0, kDetectHeader, kDetectContents, kDetectManual, 0, kAutoJoin,
            kNoJoin, kJoinAll, 0, kConfirmJoin, 0, kDecDefault, kEmptyClip, kValidateCrlf});
  AddItems(AddMenu(options, tr("&Encoding")),
           {kEncPath, 0, kEncOneFile, kEncIndividually, 0, kEncDefault});
  AddItems(options, {0, kCloseDialog, kShowOutput, kFullpath, 0, kIdleState});
  AddItems(AddMenu(options, tr("&Priorities")),
           {kPriIdle, kPriLowest, kPriLowest + 1, kPriLowest + 2, kPriLowest + 3, kPriLowest + 4,
            kPriTimeCritical});
  AddItems(options, {0, kSaveSettings});
  AddItems(AddMenu(nullptr, tr("&View")), {kToolbar, kStatusBar});
  AddItems(AddMenu(nullptr, tr("&Help")), {kAbout, kHelp});
}

void CMainFrame::BuildToolBar() {
  toolBar_ = new QToolBar(tr("Toolbar"), this);
  toolBar_->setObjectName(ObjName("toolbar", 128));
  toolBar_->setIconSize(QSize(35, 26));
  toolBar_->setAllowedAreas(Qt::AllToolBarAreas);
  addToolBar(Qt::TopToolBarArea, toolBar_);
  const struct {
    int id;
    const char* image;
  } buttons[] = {{kAddFiles, "add"},
                 {kDecode, "decode"},
                 {kEncode, "encode"},
                 {0, nullptr},
                 {kDecodeClipboard, "decode_clip"},
                 {kEncodeClipboard, "encode_clip"},
                 {0, nullptr},
                 {kMoveUp, "move_up"},
                 {kMoveDown, "move_down"},
                 {kNew, "new"},
                 {kAbout, "about"}};
  for (const auto& b : buttons) {
    if (b.id == 0) {
      toolBar_->addSeparator();
      continue;
    }
    QAction* a = actions_.at(b.id);
    a->setIcon(QIcon(QStringLiteral(":/toolbar/%1.png").arg(QLatin1String(b.image))));
    toolBar_->addAction(a);
  }
}

void CMainFrame::BuildStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setObjectName(ObjName("statusbar", 59393));
  auto* ready = new QLabel(tr("Ready"), bar);
  ready->setObjectName(QStringLiteral("paneReady"));
  bar->addWidget(ready, 1);
  auto pane = [bar](int id, const QString& sizing) {
    auto* label = new QLabel(bar);
    label->setObjectName(ObjName("pane", id));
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

void CMainFrame::UpdateCommandUi() {
  const Settings& s = doc_.GetSettings();
  auto check = [this](int id, bool on) { actions_.at(id)->setChecked(on); };
  actions_.at(kDecodeClipboard)->setEnabled(doc_.CanDecodeClipboard());
  actions_.at(kCut)->setEnabled(!doc_.Files().empty());
  actions_.at(kPaste)->setEnabled(!view_->PrivateBuffer().empty());
  actions_.at(kClearBuffer)->setEnabled(!view_->PrivateBuffer().empty());
  for (int i = 0; i <= 4; ++i) check(kFormatMime + i, s.CodeForm == i);
  check(kFormatYenc, s.CodeForm == static_cast<int>(CodeFormat::Yenc));
  check(kDetectHeader, s.DecMode == 0);
  check(kDetectContents, s.DecMode == 1);
  check(kDetectManual, s.DecMode == 2);
  check(kAutoJoin, s.JoinMode == 0);
  check(kNoJoin, s.JoinMode == 1);
  check(kJoinAll, s.JoinMode == 2);
  check(kConfirmJoin, s.ConfirmJoin != 0);
  check(kFastDec, s.FastDec != 0);
  check(kEncOneFile, s.EncMode != 0);
  check(kEncIndividually, s.EncMode == 0);
  check(kDecDefault, s.DecDefault != 0);
  check(kEncDefault, s.EncDefault != 0);
  check(kFullpath, s.Fullpath != 0);
  check(kCloseDialog, s.CloseDialog != 0);
  check(kEmptyClip, s.EmptyClip != 0);
  check(kShowOutput, s.ShowOutput != 0);
  check(kValidateCrlf, s.ValidateCRLF != 0);
  check(kIdleState, s.IdleState != 0);
  check(kPriIdle, s.Priority == 0);
  for (int level = 1; level <= 6; ++level) check(kPriLowest + level - 1, s.Priority == level);
  check(kToolbar, toolBar_->isVisibleTo(this));
  check(kStatusBar, statusBar()->isVisibleTo(this));
  UpdatePanes();
}

void CMainFrame::OnCommand(int id) {
  if (id >= kFormatMime && id <= kFormatBinHex) {
    doc_.SetCodeForm(id - kFormatMime);
  } else if (id == kFormatYenc) {
    doc_.SetCodeForm(static_cast<int>(CodeFormat::Yenc));
  } else if (id >= kPriLowest && id <= kPriTimeCritical) {
    doc_.SetPriority(id - kPriLowest + 1);
  } else {
    switch (id) {
      case kNew:
        doc_.OnNewDocument();
        view_->OnInitialUpdate();
        break;
      case kAddFiles:
        doc_.AddFiles(true);
        break;
      case kDecode:
        doc_.Decode();
        break;
      case kEncode:
        doc_.Encode();
        break;
      case kDecodeClipboard:
        // Keys and the context menu reach here too: only with text on the clipboard.
        if (doc_.CanDecodeClipboard()) doc_.DecodeClipboard();
        break;
      case kEncodeClipboard:
        doc_.EncodeClipboard();
        break;
      case kExit:
        close();
        break;
      case kCut:
        view_->Cut();
        break;
      case kPaste:
        view_->Paste();
        break;
      case kDelete:
        view_->Delete();
        break;
      case kClearBuffer:
        view_->ClearBuffer();
        break;
      case kMoveUp:
        view_->MoveUp();
        break;
      case kMoveDown:
        view_->MoveDown();
        break;
      case kDeselectAll:
        view_->DeselectAll();
        break;
      case kDecPath:
        view_->SetDefaultDirectory(true);
        break;
      case kEncPath:
        view_->SetDefaultDirectory(false);
        break;
      case kFastDec:
        doc_.ToggleFastDec();
        break;
      case kDetectHeader:
        doc_.SetDecMode(0);
        break;
      case kDetectContents:
        doc_.SetDecMode(1);
        break;
      case kDetectManual:
        doc_.SetDecMode(2);
        break;
      case kAutoJoin:
        doc_.SetJoinMode(0);
        break;
      case kNoJoin:
        doc_.SetJoinMode(1);
        break;
      case kJoinAll:
        doc_.SetJoinMode(2);
        break;
      case kConfirmJoin:
        doc_.ToggleConfirmJoin();
        break;
      case kDecDefault:
        doc_.ToggleDecDefault();
        break;
      case kEmptyClip:
        doc_.ToggleEmptyClip();
        break;
      case kValidateCrlf:
        doc_.ToggleValidateCRLF();
        break;
      case kEncOneFile:
        doc_.SetEncMode(1);
        break;
      case kEncIndividually:
        doc_.SetEncMode(0);
        break;
      case kEncDefault:
        doc_.ToggleEncDefault();
        break;
      case kCloseDialog:
        doc_.ToggleCloseDialog();
        break;
      case kShowOutput:
        doc_.ToggleShowOutput();
        break;
      case kFullpath:
        doc_.ToggleFullpath();
        view_->RefillList();
        break;
      case kIdleState:
        doc_.ToggleIdleState();
        break;
      case kPriIdle:
        doc_.SetPriority(0);
        break;
      case kSaveSettings:
        doc_.SaveSettings(CurrentRect());
        break;
      case kToolbar:
        toolBar_->setVisible(!toolBar_->isVisibleTo(this));
        break;
      case kStatusBar:
        statusBar()->setVisible(!statusBar()->isVisibleTo(this));
        break;
      case kAbout:
        ShowAbout();
        break;
      case kHelp:
        doc_.Help();
        break;
      default:
        break;
    }
  }
  UpdateCommandUi();
}

void CMainFrame::ShowAbout() {
  CAboutDlg about(this);
  seam_.Exec(about);
}

WindowRect CMainFrame::CurrentRect() const {
  // The window's position with the size of its contents: restoring it gives
  // back the same window.
  const QPoint at = frameGeometry().topLeft();
  return WindowRect{at.x(), at.y(), at.x() + width(), at.y() + height()};
}

void CMainFrame::closeEvent(QCloseEvent* event) {
  if (!doc_.CanCloseFrame()) {
    event->ignore();
    return;
  }
  doc_.OnCloseDocument();
  event->accept();
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event) {
  for (const QUrl& url : event->mimeData()->urls()) {
    if (url.isLocalFile()) doc_.OnOpenDocument(Ss(url.toLocalFile()));
  }
  event->acceptProposedAction();
  UpdateCommandUi();
}

}  // namespace korv
