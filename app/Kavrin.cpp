#include "Kavrin.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "About.h"
#include "AnalysisPanel.h"
#include "BoardFrame.h"
#include "Color.h"
#include "Config.h"
#include "EngineSeat.h"
#include "EvalGraph.h"
#include "GameChooser.h"
#include "GameEndDlg.h"
#include "GameFile.h"
#include "GameInfoDlg.h"
#include "GameRecords.h"
#include "MoveList.h"
#include "MoveTyping.h"
#include "MyPanelBoard.h"
#include "Options.h"
#include "Panels.h"
#include "PieceSets.h"
#include "PromoteDlg.h"
#include "Readouts.h"
#include "SetupPanel.h"
#include "TimeCtrl.h"
#include "WholeFile.h"
#include "engines/EngineDlg.h"
#include "platform/Help.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/Signals.h"

namespace {

constexpr int HelpContents = 1;
constexpr int HelpSetup = 501;
// The window's size as it first opens with the built-in pieces.
constexpr int DefaultWidth = 688;
constexpr int DefaultHeight = 536;

void Warn(const QString &text) {
  platform::ShowMessageBox(text, "Kavrin", platform::MessageButtons::Ok, platform::MessageIcon::Warning);
}

}  // namespace

TKavrin::TKavrin(QWidget *parent) : QMainWindow(parent) { FormCreate(); }

TKavrin::~TKavrin() {
  // The game's search ends before the views it reports to.
  m_game->StopThinking();
  m_game->disconnect(this);
}

void TKavrin::FormCreate() {
  setObjectName("Kavrin");
  setWindowTitle("Kavrin");
  QFont font = this->font();
  font.setPixelSize(14);
  setFont(font);

  m_game = new GameControl(this);
  m_game->setUnkeptGameHandler(
      [this](const QByteArray &pgn, const QString &why) { return AskAboutUnkeptGame(pgn, why); });
  m_readouts = new Readouts(this);

  auto *central = new QWidget(this);
  auto *outer = new QHBoxLayout(central);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);

  Panel2 = Panel(central, "Panel2");
  Panel2->setFixedWidth(30);
  BuildToolBar(Panel2);
  outer->addWidget(Panel2);

  auto *middle = new QVBoxLayout;
  middle->setSpacing(0);
  auto *topPanel = Panel(central, "TopPanel");
  topPanel->setFixedHeight(23);
  auto *topLayout = new QHBoxLayout(topPanel);
  topLayout->setContentsMargins(2, 0, 2, 0);
  topLayout->addStretch();
  LLimit = new QLabel(topPanel);
  LLimit->setObjectName("LLimit");
  LLimit->setFixedWidth(181);
  LLimit->setAlignment(Qt::AlignCenter);
  LLimit->setStyleSheet("color: blue");
  topLayout->addWidget(LLimit);
  middle->addWidget(topPanel);

  Frame = new TBoardFrame(central);
  Frame->setObjectName("Frame");
  Board = new TPaBoard(Frame);
  Board->setObjectName("Board");
  connect(Frame, &TBoardFrame::Resized, this, &TKavrin::FormResize);
  connect(Board, &TPaBoard::MouseUp, this, [this] { AcceptHuman(Board->ChosenMove()); });
  // The typed move's line lies in the frame's margin under the board (see
  // FormResize), so that it takes no room from the board.
  TypedLine = new QLabel(central);
  TypedLine->setObjectName("TypedLine");
  TypedLine->setAlignment(Qt::AlignCenter);
  TypedLine->setAttribute(Qt::WA_TransparentForMouseEvents);
  Board->setFocusPolicy(Qt::StrongFocus);
  m_typing = new MoveTyping(Board, TypedLine, this);
  // The range of the square values' tint, in the frame's margin above the board.
  SquareValuesLegend = new QLabel(central);
  SquareValuesLegend->setObjectName("SquareValuesLegend");
  SquareValuesLegend->setAlignment(Qt::AlignCenter);
  SquareValuesLegend->setAttribute(Qt::WA_TransparentForMouseEvents);
  SquareValuesLegend->hide();
  Board->SetShowSquareValues(Options().showSquareValues);
  connect(Board, &TPaBoard::SquareValuesShown, this, [this] {
    SquareValuesLegend->setText(Board->SquareValuesLegend());
    SquareValuesLegend->setVisible(!SquareValuesLegend->text().isEmpty());
    SquareValuesLegend->raise();
  });
  // The analysis panel's value bar beside the board, shown with the panel.
  auto *boardRow = new QHBoxLayout;
  boardRow->setSpacing(0);
  m_valueBar = new ValueBar(central);
  m_valueBar->setWhiteAtBottom(Config.BoardReversed == 0);
  m_valueBar->hide();
  boardRow->addWidget(m_valueBar);
  boardRow->addWidget(Frame, 1);
  middle->addLayout(boardRow, 1);

  auto *statbar = Panel(central, "Statbar");
  statbar->setFixedHeight(23);
  m_readouts->buildStatusBar(statbar);
  middle->addWidget(statbar);
  outer->addLayout(middle, 1);

  auto *panel1 = Panel(central, "Panel1");
  panel1->setFixedWidth(184);
  auto *panel1Layout = new QVBoxLayout(panel1);
  panel1Layout->setContentsMargins(0, 0, 0, 0);
  InfoPanel = Panel(panel1, "InfoPanel", QFrame::NoFrame);
  m_moveList = new MoveList(InfoPanel);
  QFont gridFont = this->font();
  gridFont.setPixelSize(15);
  m_moveList->setFont(gridFont);
  m_readouts->buildInfoPanel(InfoPanel, m_moveList);
  // The list takes the height a taller window gives the panel (resizeEvent).
  if (auto *infoLayout = qobject_cast<QBoxLayout *>(InfoPanel->layout())) infoLayout->setStretchFactor(m_moveList, 1);
  m_moveList->setMaximumHeight(m_moveList->minimumHeight());
  panel1Layout->addWidget(InfoPanel);
  BuildReviewBox(panel1, panel1Layout);
  m_setupPanel = new SetupPanel(panel1);
  m_setupPanel->showSelection(Board->SetupPiece(), Board->SetupColour());
  m_setupPanel->hide();
  panel1Layout->addWidget(m_setupPanel);
  outer->addWidget(panel1);
  setCentralWidget(central);

  // Beside the move list; shown in Analysis mode or when the person opens it.
  m_analysis = new AnalysisPanel(this);
  m_analysis->attachBar(m_valueBar);
  m_analysis->setSideToMove(Options().panelSideToMove);
  m_analysis->setLines(Options().analysisLines);
  addDockWidget(Qt::RightDockWidgetArea, m_analysis);
  m_analysis->hide();
  m_game->setAnalysisLines(Options().analysisLines);

  BuildMenus();
  ConnectGame();

  Timer1 = new QTimer(this);
  Timer1->setObjectName("Timer1");
  Timer1->setInterval(250);
  connect(Timer1, &QTimer::timeout, this, &TKavrin::TimerProc);
  Timer1->start();

  // 3. Sizes; 4. the time control; 6. the tool bar.
  FormResize();
  LLimit->setText(TimeControlText(Config));
  Panel2->setVisible(Config.ToolbarVisible != 0);

  // 7. Two people at the start, whatever was played last; 8. drops.
  SetGameMode(ModeTwoPlayers);
  setAcceptDrops(true);

  // 9. A new game in the engine and in the window.
  NewGame();
  m_game->ResetGame();

  UpdateMinimumSize();
  // Room for the board with its coordinates, but never more than the screen
  // shows (a large piece set on a small or magnified screen).
  QSize size = sizeHint().expandedTo(minimumSizeHint()).expandedTo(QSize(DefaultWidth, DefaultHeight));
  if (const QScreen *screen = QGuiApplication::primaryScreen()) {
    const QSize frame = frameGeometry().size() - geometry().size();
    size = size.boundedTo(screen->availableGeometry().size() - frame);
    resize(size);
    move(screen->availableGeometry().center() - rect().center());
  } else {
    resize(size);
  }
  m_moveList->setFocus();
}

void TKavrin::ConnectGame() {
  GameControl *game = m_game;
  // The board.
  connect(game, &GameControl::positionChanged, Board, &TPaBoard::ReloadPosition);
  Board->SetSquareValuesSource([this](uint8_t colour, uint8_t piece) { return m_game->squareValues(colour, piece); });
  // Before an analysis search takes the engine.
  connect(game, &GameControl::positionChanged, this, [this] { m_analysis->showWhy(*m_game); });
  connect(game, &GameControl::engineMoved, Board, &TPaBoard::ShowMove);
  connect(game, &GameControl::boardEnabled, Board, &TPaBoard::SetEnabled);
  connect(game, &GameControl::personToMove, this, [this] {
    Board->SetEnabled(true);
    Board->unsetCursor();
    Board->PrepareLegalMoves();
  });
  // The move list.
  connect(game, &GameControl::moveAdded, m_moveList, &MoveList::addMove);
  connect(game, &GameControl::lastMoveRemoved, m_moveList, &MoveList::removeLastMove);
  connect(game, &GameControl::listCleared, m_moveList, &MoveList::clearMoves);
  connect(game, &GameControl::listRewritten, m_moveList, &MoveList::setMoves);
  connect(m_moveList, &MoveList::moveClicked, game, &GameControl::walkTo);
  // The review: its progress, its graph and summary, and the position shown on the graph.
  connect(game, &GameControl::reviewProgress, this, [this](int done, int total) {
    m_reviewProgress->setMaximum(total);
    m_reviewProgress->setValue(done);
  });
  connect(game, &GameControl::reviewChanged, this, &TKavrin::ShowReview);
  for (auto signal : {&GameControl::positionChanged, &GameControl::lastMoveRemoved, &GameControl::listCleared})
    connect(game, signal, this, &TKavrin::ShowReviewedPosition);
  connect(game, &GameControl::moveAdded, this, &TKavrin::ShowReviewedPosition);
  connect(m_evalGraph, &EvalGraph::positionClicked, game, &GameControl::walkTo);
  connect(m_reviewCancel, &QPushButton::clicked, game, &GameControl::cancelReview);
  // The read-outs.
  connect(game, &GameControl::statusShown, m_readouts, &Readouts::showStatus);
  connect(game, &GameControl::sideToMoveChanged, m_readouts, &Readouts::showSideToMove);
  connect(game, &GameControl::readoutsReset, m_readouts, &Readouts::reset);
  connect(game, &GameControl::searchReadoutsCleared, m_readouts, &Readouts::clearSearch);
  connect(game, &GameControl::clocksShown, this, [this] { m_readouts->showClocks(*m_game); });
  connect(game, &GameControl::readoutsDue, this, [this] {
    m_readouts->update(*m_game);
    m_analysis->update(*m_game);
  });
  connect(game, &GameControl::readoutsReset, m_analysis, &AnalysisPanel::clear);
  connect(game, &GameControl::searchReadoutsCleared, m_analysis, &AnalysisPanel::clear);
  connect(m_analysis, &AnalysisPanel::closedByPerson, this, [this] {
    m_valueBar->hide();
    AnalysisPanel1->setChecked(false);
    m_game->setKeepTerms(false);
    if (m_game->mode() != ModeAnalysis && Options().analysisPanel) {
      Options().analysisPanel = false;
      SaveOptionsOrSay();
    }
  });
  connect(m_analysis, &AnalysisPanel::sideToMoveToggled, this, [this](bool on) {
    Options().panelSideToMove = on;
    SaveOptionsOrSay();
    m_analysis->update(*m_game);
  });
  connect(m_analysis, &AnalysisPanel::linesChanged, this, [this](int lines) {
    Options().analysisLines = lines;
    SaveOptionsOrSay();
    m_game->setAnalysisLines(lines);
    m_analysis->update(*m_game);
  });
  connect(m_readouts, &Readouts::playersMenuRequested, this, [this](const QPoint &at) { PopupMenu1->popup(at); });
  // The window's own.
  connect(game, &GameControl::gameReset, this, [this] {
    m_readouts->resetClocks();
    setWindowTitle("Kavrin");
  });
  connect(game, &GameControl::tagsChanged, this, &TKavrin::ShowGameNames);
  connect(game, &GameControl::modeChanged, this, [this](uint8_t mode) {
    TurnBoardForThePerson(mode);
    m_readouts->showPlayers(mode, m_game->playerName(QUILLON_WHITE, mode), m_game->playerName(QUILLON_BLACK, mode));
    ShowAnalysisPanel(mode == ModeAnalysis || Options().analysisPanel);
    for (QActionGroup *group : {PlayersGroup, PopupGroup})
      for (QAction *action : group->actions())
        if (action->data().toInt() == mode) action->setChecked(true);
  });
  connect(game, &GameControl::timeControlChanged, this, [this] {
    LLimit->setText(TimeControlText(Config));
    m_readouts->showClocks(*m_game);
  });
  connect(game, &GameControl::undoRedoChanged, this, &TKavrin::UpdateUndoRedo);
  // After the move or decision that ended the game has been dealt with.
  connect(game, &GameControl::gameEnded, this, &TKavrin::ShowGameEnd, Qt::QueuedConnection);
  // The setup panel.
  connect(m_setupPanel, &SetupPanel::pieceClicked, this, &TKavrin::PaintBoxClick);
  connect(m_setupPanel, &SetupPanel::colourClicked, this, &TKavrin::Button1Click);
  // Typed moves: played as a drop is, or the line says why not. What was
  // typed belongs to the position it was typed in.
  connect(m_typing, &MoveTyping::entered, this, [this](const QString &text) {
    std::vector<MoveRecord> legal;
    for (const MoveRecord *move = Board->LegalMoves(); move->piece != 0; ++move) legal.push_back(*move);
    QString why;
    if (m_game->playTypedMove(text, legal, why))
      m_typing->clear();
    else
      m_typing->showWhy(why);
  });
  connect(game, &GameControl::listCleared, m_typing, &MoveTyping::clear);
  connect(game, &GameControl::lastMoveRemoved, m_typing, &MoveTyping::clear);
  connect(Board, &TPaBoard::MouseUp, m_typing, &MoveTyping::clear);
}

void TKavrin::BuildToolBar(QFrame *panel) {
  auto *layout = new QVBoxLayout(panel);
  layout->setContentsMargins(2, 4, 2, 4);
  layout->setSpacing(2);
  const auto button = [&](const char *name, const QString &hint, QStyle::StandardPixmap icon) {
    auto *speed = new QToolButton(panel);
    speed->setObjectName(name);
    speed->setFixedSize(24, 24);
    speed->setAutoRaise(true);
    speed->setToolTip(hint);
    speed->setIcon(style()->standardIcon(icon));
    layout->addWidget(speed);
    return speed;
  };
  connect(button("SpeedButton1", "Open file", QStyle::SP_DialogOpenButton), &QToolButton::clicked, this,
          &TKavrin::Open1Click);
  connect(button("SpeedButton2", "Library", QStyle::SP_FileDialogContentsView), &QToolButton::clicked, this,
          &TKavrin::SpeedButton2Click);
  connect(button("SpeedButton3", "Setup board", QStyle::SP_FileDialogDetailedView), &QToolButton::clicked, this,
          &TKavrin::StartSetup);
  connect(button("SpeedButton4", "Time settings", QStyle::SP_BrowserReload), &QToolButton::clicked, this,
          &TKavrin::Timelimits1Click);
  // The developer's buttons: the first test position, the next one, the built-in position.
  layout->addSpacing(12);
  connect(button("SpeedButton5", QString(), QStyle::SP_MediaSkipForward), &QToolButton::clicked, this,
          &TKavrin::SpeedButton5Click);
  connect(button("SpeedButton7", QString(), QStyle::SP_MediaSeekForward), &QToolButton::clicked, this,
          &TKavrin::SpeedButton7Click);
  connect(button("SpeedButton8", QString(), QStyle::SP_MediaPlay), &QToolButton::clicked, this,
          &TKavrin::SpeedButton8Click);
  layout->addStretch();
}

void TKavrin::BuildMenus() {
  MainMenu1 = new QMenuBar(this);
  MainMenu1->setObjectName("MainMenu1");
  const auto item = [this](QMenu *menu, const char *name, const QString &caption, const QKeySequence &shortcut = {}) {
    QAction *action = menu->addAction(caption);
    action->setObjectName(name);
    if (!shortcut.isEmpty()) {
      action->setShortcut(shortcut);
      action->setShortcutContext(Qt::WindowShortcut);
    }
    addAction(action);  // the shortcuts work while the menu is closed
    return action;
  };

  QMenu *game = MainMenu1->addMenu("&Game");
  connect(item(game, "NewGame1", "New Game", QKeySequence("Alt+N")), &QAction::triggered, this,
          &TKavrin::NewGame1Click);
  connect(item(game, "Open1", "&Open..."), &QAction::triggered, this, &TKavrin::Open1Click);
  // The games kept when they were replaced, filled in as the menu opens.
  RecentMenu = game->addMenu("&Recent games");
  RecentMenu->setObjectName("RecentMenu");
  RecentMenu->menuAction()->setObjectName("RecentGames1");
  connect(RecentMenu, &QMenu::aboutToShow, this, &TKavrin::FillRecentMenu);
  connect(item(game, "SaveAs1", "&Save As...", QKeySequence("Ctrl+Shift+S")), &QAction::triggered, this,
          &TKavrin::SaveAs1Click);
  connect(item(game, "CopyGame1", "&Copy game", QKeySequence("Ctrl+C")), &QAction::triggered, this,
          &TKavrin::CopyGame1Click);
  connect(item(game, "CopyPosition1", "Copy &position", QKeySequence("Ctrl+Shift+C")), &QAction::triggered, this,
          &TKavrin::CopyPosition1Click);
  connect(item(game, "Paste1", "&Paste", QKeySequence("Ctrl+V")), &QAction::triggered, this, &TKavrin::Paste1Click);
  connect(item(game, "GameInformation1", "Game &information..."), &QAction::triggered, this,
          &TKavrin::GameInformation1Click);
  connect(item(game, "ReviewGame1", "Re&view game"), &QAction::triggered, this, &TKavrin::ReviewGame1Click);
  game->addSeparator();
  Resign1 = item(game, "Resign1", "&Resign");
  connect(Resign1, &QAction::triggered, this, &TKavrin::Resign1Click);
  OfferDraw1 = item(game, "OfferDraw1", "Offer &draw");
  connect(OfferDraw1, &QAction::triggered, this, [this] { m_game->offerDraw(); });
  game->addSeparator();
  connect(item(game, "Exit1", "&Exit"), &QAction::triggered, this, &TKavrin::Exit1Click);

  QMenu *playersMenu = MainMenu1->addMenu("&Players");
  PlayersGroup = new QActionGroup(this);
  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName("PopupMenu1");
  PopupGroup = new QActionGroup(this);
  struct Mode {
    const char *menuName, *popupName, *caption, *shortcut;
  };
  const Mode modes[5] = {{"KavrinBlack2", "KavrinBlack1", "Kavrin &Black", ""},
                         {"KavrinWhite1", "KavrinBlack", "Kavrin &White", ""},
                         {"Demo2", "Demo1", "&Demo", "Alt+D"},
                         {"Twoplayers2", "Twoplayers1", "&Two players", "Esc"},
                         {"Analysis2", "Analysis1", "&Analysis", ""}};
  for (int tag = 1; tag <= 5; ++tag) {
    const Mode &mode = modes[tag - 1];
    if (tag == ModeAnalysis) {
      playersMenu->addSeparator();
      PopupMenu1->addSeparator();
    }
    QAction *menuItem = item(playersMenu, mode.menuName, mode.caption, QKeySequence(mode.shortcut));
    QAction *popupItem = PopupMenu1->addAction(mode.caption);
    popupItem->setObjectName(mode.popupName);
    for (QAction *action : {menuItem, popupItem}) {
      action->setCheckable(true);
      action->setData(tag);
      connect(action, &QAction::triggered, this, [this, action] { ChooseClick(action); });
    }
    PlayersGroup->addAction(menuItem);
    PopupGroup->addAction(popupItem);
  }
  connect(item(playersMenu, "Engine1", "&Engine..."), &QAction::triggered, this, &TKavrin::Engine1Click);

  QMenu *moveMenu = MainMenu1->addMenu("&Move");
  Forcemove1 = item(moveMenu, "Forcemove1", "&Think", QKeySequence(Qt::Key_Space));
  connect(Forcemove1, &QAction::triggered, this, &TKavrin::Forcemove1Click);
  Undo1 = item(moveMenu, "Undo1", "&Undo", QKeySequence(Qt::Key_Backspace));
  connect(Undo1, &QAction::triggered, this, &TKavrin::Undo1Click);
  Redo1 = item(moveMenu, "Redo1", "&Redo", QKeySequence("Ctrl+Backspace"));
  connect(Redo1, &QAction::triggered, this, &TKavrin::Redo1Click);
  GoToStart1 = item(moveMenu, "GoToStart1", "To the &start", QKeySequence(Qt::Key_Home));
  connect(GoToStart1, &QAction::triggered, this, [this] { m_game->walkTo(0); });
  GoToEnd1 = item(moveMenu, "GoToEnd1", "To the &end", QKeySequence(Qt::Key_End));
  connect(GoToEnd1, &QAction::triggered, this, [this] { m_game->walkTo(SIZE_MAX); });
  // The arrow keys step through the game as the list's clicks do.
  StepBack1 = item(moveMenu, "StepBack1", "&Back one move", QKeySequence(Qt::Key_Left));
  connect(StepBack1, &QAction::triggered, this, [this] {
    if (m_game->halfMoveCount() > 0) m_game->walkTo(static_cast<size_t>(m_game->halfMoveCount()) - 1);
  });
  StepForward1 = item(moveMenu, "StepForward1", "&Forward one move", QKeySequence(Qt::Key_Right));
  connect(StepForward1, &QAction::triggered, this,
          [this] { m_game->walkTo(static_cast<size_t>(m_game->halfMoveCount()) + 1); });
  // A new game has nothing to take back or replay.
  for (QAction *action : {Undo1, Redo1, GoToStart1, GoToEnd1, StepBack1, StepForward1}) action->setEnabled(false);

  QMenu *boardMenu = MainMenu1->addMenu("&Board");
  Reversed1 = item(boardMenu, "Reversed1", "&Reversed");
  Reversed1->setCheckable(true);
  connect(Reversed1, &QAction::triggered, this, &TKavrin::Reversed1Click);
  TurnForBlack1 = item(boardMenu, "TurnForBlack1", "Turn the board for &Black");
  TurnForBlack1->setCheckable(true);
  connect(TurnForBlack1, &QAction::triggered, this, [this](bool on) {
    Options().turnForBlack = on;
    SaveOptionsOrSay();
    TurnBoardForThePerson(m_game->mode());
  });
  StandardNotation1 = item(boardMenu, "StandardNotation1", "Standard &notation");
  StandardNotation1->setCheckable(true);
  connect(StandardNotation1, &QAction::triggered, this, [this](bool on) {
    m_game->setStandardNotation(on);
    SaveOptionsOrSay();
  });
  SquareValues1 = item(boardMenu, "SquareValues1", "Show &square values");
  SquareValues1->setCheckable(true);
  connect(SquareValues1, &QAction::triggered, this, [this](bool on) {
    Options().showSquareValues = on;
    SaveOptionsOrSay();
    Board->SetShowSquareValues(on);
  });
  AnalysisPanel1 = item(boardMenu, "AnalysisPanel1", "&Analysis panel", QKeySequence("Ctrl+Shift+A"));
  AnalysisPanel1->setCheckable(true);
  connect(AnalysisPanel1, &QAction::triggered, this, &TKavrin::AnalysisPanel1Click);
  connect(item(boardMenu, "Look1", "&Look && feel.."), &QAction::triggered, this, &TKavrin::Look1Click);
  boardMenu->addSeparator();
  Toolbar1 = item(boardMenu, "Toolbar1", "&Toolbar");
  Toolbar1->setCheckable(true);
  connect(Toolbar1, &QAction::triggered, this, &TKavrin::Toolbar1Click);
  item(boardMenu, "Statusbar1", "Status bar")->setEnabled(false);

  QMenu *options = MainMenu1->addMenu("&Options");
  connect(item(options, "Timelimits1", "&Time limits...", QKeySequence("Ctrl+T")), &QAction::triggered, this,
          &TKavrin::Timelimits1Click);
  connect(item(options, "Boardsetup1", "&Board setup", QKeySequence("Ctrl+S")), &QAction::triggered, this,
          &TKavrin::StartSetup);

  QMenu *help = MainMenu1->addMenu("&Help");
  connect(item(help, "HelpIndex1", "Help &Topics"), &QAction::triggered, this, &TKavrin::HelpIndex1Click);
  help->addSeparator();
  connect(item(help, "About1", "&About..."), &QAction::triggered, this, &TKavrin::About1Click);

  for (QMenu *menu : MainMenu1->findChildren<QMenu *>()) connect(menu, &QMenu::aboutToShow, this, &TKavrin::MenuPopup);

  // F1 opens the help wherever the window is, at the section of its mode.
  HelpKey = new QAction(this);
  HelpKey->setObjectName("HelpKey");
  HelpKey->setShortcut(QKeySequence(Qt::Key_F1));
  HelpKey->setShortcutContext(Qt::WindowShortcut);
  addAction(HelpKey);
  connect(HelpKey, &QAction::triggered, this, &TKavrin::HelpIndex1Click);

  BuildSetupMenu();
}

void TKavrin::BuildSetupMenu() {
  // Both menus live in the window; setup mode shows this one instead of the other.
  MainMenu2 = new QMenuBar(this);
  MainMenu2->setObjectName("MainMenu2");
  const auto item = [](QMenu *menu, const char *name, const QString &caption, int tag = 0) {
    QAction *action = menu->addAction(caption);
    action->setObjectName(name);
    action->setData(tag);
    return action;
  };
  QMenu *setup = MainMenu2->addMenu("&Setup");
  setup->setObjectName("Setup1");
  connect(item(setup, "OKWhitetomove1", "OK: &White to move", 1), &QAction::triggered, this,
          [this] { OKWhitetomove1Click(1); });
  connect(item(setup, "OKBlacktomove1", "OK: &Black to move", 0), &QAction::triggered, this,
          [this] { OKWhitetomove1Click(0); });
  setup->addSeparator();
  QAction *abort = item(setup, "AbortSetup1", "&Abort Setup");
  abort->setShortcut(QKeySequence(Qt::Key_Escape));
  abort->setEnabled(false);  // its Esc belongs to "Two players" outside setup mode
  addAction(abort);
  connect(abort, &QAction::triggered, this, &TKavrin::StartSetup);
  QMenu *edit = MainMenu2->addMenu("&Edit");
  edit->setObjectName("Edit1");
  connect(item(edit, "Clearboard1", "&Clear board"), &QAction::triggered, this, &TKavrin::Clearboard1Click);
  edit->addSeparator();
  connect(item(edit, "Flipcolors1", "Flip &colors", 1), &QAction::triggered, this, [this] { Flipcolors1Click(1); });
  connect(item(edit, "Fliphorizontal1", "Flip &horizontal", 2), &QAction::triggered, this,
          [this] { Flipcolors1Click(2); });
  QAction *help = MainMenu2->addAction("&Help");
  help->setObjectName("Help2");
  connect(help, &QAction::triggered, this, &TKavrin::HelpIndex1Click);
  MainMenu2->hide();

  // Both bars sit in one strip at the top, one of them shown at a time.
  auto *strip = new QWidget(this);
  strip->setObjectName("MenuStrip");
  auto *stripLayout = new QVBoxLayout(strip);
  stripLayout->setContentsMargins(0, 0, 0, 0);
  stripLayout->setSpacing(0);
  stripLayout->addWidget(MainMenu1);
  stripLayout->addWidget(MainMenu2);
  setMenuWidget(strip);
}

void TKavrin::MenuPopup() {
  Toolbar1->setChecked(Config.ToolbarVisible != 0);
  Reversed1->setChecked(Config.BoardReversed != 0);
  TurnForBlack1->setChecked(Options().turnForBlack);
  StandardNotation1->setChecked(Options().standardNotation);
  SquareValues1->setChecked(Options().showSquareValues);
  AnalysisPanel1->setChecked(!m_analysis->isHidden());
  Resign1->setEnabled(m_game->canResign());
  OfferDraw1->setEnabled(m_game->canResign());
  Forcemove1->setText(m_game->search() != GameControl::Search::None ? "&Force move" : "&Think");
}

void TKavrin::UpdateUndoRedo() {
  if (!Undo1 || m_game->setupMode()) return;  // setup mode gives the items back on leaving
  Undo1->setEnabled(m_game->canUndo());
  Redo1->setEnabled(m_game->canRedo());
  GoToStart1->setEnabled(Undo1->isEnabled());
  GoToEnd1->setEnabled(Redo1->isEnabled());
  StepBack1->setEnabled(Undo1->isEnabled());
  StepForward1->setEnabled(Redo1->isEnabled());
}

// The game's commands

void TKavrin::ChooseClick(QAction *item) { SetGameMode(static_cast<uint8_t>(item->data().toInt())); }

void TKavrin::SetGameMode(uint8_t mode) { m_game->SetGameMode(mode); }

void TKavrin::AcceptHuman(const MoveRecord &move) { m_game->AcceptHuman(move); }

void TKavrin::TimerProc() {
  m_readouts->update(*m_game);
  m_analysis->update(*m_game);
  // A timer message is followed by an idle pass, at least four a second.
  m_game->AppIdle();
}

void TKavrin::NewGame1Click() {
  m_game->replaceGame(GameControl::Replacement::NewGame, [] {
    NewGame();
    return std::optional<GameControl::GameSetUp>({pgn::initialPosition(), {}});
  });
}

void TKavrin::Forcemove1Click() { m_game->think(); }

void TKavrin::Undo1Click() { m_game->undo(); }

void TKavrin::Redo1Click() { m_game->redo(); }

void TKavrin::Engine1Click() {
  engines::EngineDlg dialog(m_game->seat()->Choice(), this);
  dialog.setObjectName("EngineDlg");
  if (dialog.exec() != QDialog::Accepted) return;
  const engines::EngineChoice choice = dialog.choice();
  QString error;
  if (!engines::SaveEngineChoice(choice, error))
    Warn(QStringLiteral("The engine choice could not be saved to %1: %2").arg(engines::EngineSettingsPath(), error));
  m_game->chooseEngine(choice, dialog.chosenEntry());
  ShowGameNames();  // the engine's name is its player's
}

void TKavrin::Reversed1Click() {
  Config.BoardReversed = Config.BoardReversed ? 0 : 1;
  Reversed1->setChecked(Config.BoardReversed != 0);
  m_valueBar->setWhiteAtBottom(Config.BoardReversed == 0);
  Frame->update();
  Board->update();
}

void TKavrin::AnalysisPanel1Click() {
  const bool open = m_analysis->isHidden();
  ShowAnalysisPanel(open);
  if (m_game->mode() != ModeAnalysis) {
    Options().analysisPanel = open;
    SaveOptionsOrSay();
  }
}

void TKavrin::ShowAnalysisPanel(bool on) {
  m_analysis->setVisible(on);
  m_valueBar->setVisible(on);
  AnalysisPanel1->setChecked(on);
  m_game->setKeepTerms(on);
  if (on) m_analysis->update(*m_game);
}

void TKavrin::TurnBoardForThePerson(uint8_t mode) {
  if (!Options().turnForBlack || (mode != ModeKavrinWhite && mode != ModeKavrinBlack)) return;
  // The person's side at the bottom, as Reversed shows Black's.
  if ((mode == ModeKavrinWhite) != (Config.BoardReversed != 0)) Reversed1Click();
}

void TKavrin::Resign1Click() {
  if (!m_game->canResign()) return;
  if (platform::ShowMessageBox("Do you really want to resign this game?", "Kavrin", platform::MessageButtons::YesNo,
                               platform::MessageIcon::Question) == platform::MessageResult::Yes)
    m_game->resign();
}

void TKavrin::ShowGameEnd(const QString &why) {
  if (!Options().showGameEnd || why.isEmpty()) return;
  TGameEndDlg dialog(why, this);
  const int choice = dialog.exec();
  if (dialog.dontShowAgain()) {
    Options().showGameEnd = false;
    SaveOptionsOrSay();
  }
  if (choice == TGameEndDlg::NewGameChosen) NewGame1Click();
  if (choice == TGameEndDlg::SaveAsChosen) SaveAs1Click();
}

void TKavrin::SaveOptionsOrSay() {
  QString error;
  if (!SaveOptions(error)) Warn(QStringLiteral("The options could not be saved to %1: %2").arg(OptionsPath(), error));
}

void TKavrin::Toolbar1Click() {
  Config.ToolbarVisible = Config.ToolbarVisible ? 0 : 1;
  Toolbar1->setChecked(Config.ToolbarVisible != 0);
  Panel2->setVisible(Config.ToolbarVisible != 0);
}

void TKavrin::Look1Click() {
  if (RunLookAndFeelDialog(this, Frame, Board) == TChooseColorDlg::PieceSetChosen) FormResize();
}

void TKavrin::Timelimits1Click() {
  // A search that runs while the dialog is open may end meanwhile: the
  // deadline the dialog adjusts counts only for the search it saw.
  const int searches = m_game->searchesStarted();
  int64_t deadline = m_game->deadline();
  RunTimeControlsDialog(this, deadline, LLimit);
  m_game->applyDialogDeadline(searches, deadline);
  // Both clocks by the rules now in force, the side not to move's too.
  m_game->applyTimeControl();
}

void TKavrin::About1Click() {
  TAboutBox box(this);
  box.exec();
  Board->update();
}

void TKavrin::HelpIndex1Click() { platform::ShowHelp(Board->SetupMode() ? HelpSetup : HelpContents); }

// Setup mode

void TKavrin::StartSetup() {
  // 1. Entering or leaving.
  const bool entering = !Board->SetupMode();
  // The panel going away goes first, as with the menu bars below: both shown
  // for a moment would make the window grow.
  (entering ? static_cast<QWidget *>(InfoPanel) : m_setupPanel)->hide();
  (entering ? static_cast<QWidget *>(m_setupPanel) : InfoPanel)->show();
  Board->SetSetupMode(entering);
  // The menus swap, and with them their commands and shortcuts.
  QAction *abort = MainMenu2->findChild<QAction *>("AbortSetup1");
  if (entering) {
    PlayActions.clear();
    QList<QAction *> commands = actions();
    commands += PopupGroup->actions();  // the player pictures' menu chooses modes too
    for (QAction *action : commands)
      if (action != abort && action != HelpKey && action->isEnabled()) {
        PlayActions.append(action);
        action->setEnabled(false);
      }
  } else {
    for (QAction *action : PlayActions) action->setEnabled(true);
  }
  abort->setEnabled(entering);
  // The tool buttons that would set another position wait until setup mode is left.
  for (const char *name : {"SpeedButton1", "SpeedButton5", "SpeedButton7", "SpeedButton8"})
    if (auto *button = Panel2->findChild<QToolButton *>(name)) button->setEnabled(!entering);
  // The bar going away goes first: both shown for a moment would make the
  // window grow by a bar's height.
  QMenuBar *shown = entering ? MainMenu2 : MainMenu1;
  (entering ? MainMenu1 : MainMenu2)->hide();
  shown->show();
  if (entering) {
    // 2. The game holds still, and its words belong to the position being
    // replaced; a setup left unchanged gives them back.
    m_game->setSetupMode(true);
    m_typing->clear();
    Board->SetEnabled(true);
    m_readouts->hideStatusForSetup();
    m_analysis->clear();
    m_analysis->showWhy(*m_game);
    m_analysis->showReview(*m_game);
    SavedCaption = windowTitle().left(255);
    setWindowTitle("Kavrin - Setup");
  } else {
    // 3. Edits that were not accepted are discarded.
    m_game->setSetupMode(false);
    setWindowTitle(SavedCaption);
    Board->ReloadPosition();
    // A resignation stands until the position changes; the status would no
    // longer tell it, so its words come back.
    if (m_game->leaveSetup()) m_readouts->restoreStatusAfterSetup();
    m_analysis->showWhy(*m_game);
    m_analysis->showReview(*m_game);
  }
}

void TKavrin::OKWhitetomove1Click(int tag) {
  const uint8_t side = tag == 1 ? QUILLON_WHITE : QUILLON_BLACK;
  uint8_t result = QUILLON_OK;
  const bool accepted = m_game->replaceGame(GameControl::Replacement::SetUp, [&] {
    result = Board->ApplySetupPosition(side);
    return result == QUILLON_OK ? std::optional<GameControl::GameSetUp>({records::EnginePosition(), {}}) : std::nullopt;
  });
  if (accepted) {
    StartSetup();
  } else if (result == TPaBoard::TooManyBlackPieces || result == TPaBoard::TooManyWhitePieces) {
    platform::ShowMessageBox("Too many pieces.", "Setup: Illegal board", platform::MessageButtons::Ok);
  } else if (result == QUILLON_ATTACKS_KING) {
    platform::ShowMessageBox("Side to move attacks opponent's King!", "Setup: Illegal board",
                             platform::MessageButtons::Ok);
  }
}

void TKavrin::Clearboard1Click() { Board->ClearSetupBoard(); }

void TKavrin::Flipcolors1Click(int tag) { Board->FlipSetupBoard(tag); }

void TKavrin::PaintBoxClick(int tag) {
  Board->SetSetupPiece(tag, Board->SetupColour());
  m_setupPanel->showSelection(Board->SetupPiece(), Board->SetupColour());
}

void TKavrin::Button1Click() {
  const bool white = Board->SetupColour() == QUILLON_WHITE;
  Board->SetSetupPiece(Board->SetupPiece(), white ? QUILLON_BLACK : QUILLON_WHITE);
  m_setupPanel->showSelection(Board->SetupPiece(), Board->SetupColour());
}

void TKavrin::SpeedButton2Click() {
  // The chooser only shows the pieces here; what is chosen changes nothing.
  TPromote chooser(m_game->turnSide(), this);
  chooser.exec();
}

void TKavrin::Exit1Click() { close(); }

void TKavrin::FormResize() {
  const int size = Board->BoardPixelSize();
  Board->setGeometry((Frame->width() - size) / 2, (Frame->height() - size) / 2, size, size);
  UpdateMinimumSize();
  if (!TypedLine) return;
  // The typed move's line: as wide as the board, just below its edge and the
  // file letters, and inside the frame however little room is left there.
  const int line = TypedLine->sizeHint().height();
  const QRect frame = Frame->geometry();
  const int letters = 3 + 2 + QFontMetrics(Frame->font()).height();
  const int top = std::min(frame.top() + Board->y() + size + letters, frame.bottom() - 2 - line);
  TypedLine->setGeometry(frame.left() + Board->x(), top, size, line);
  TypedLine->raise();
  if (SquareValuesLegend) {
    const int above = std::max(frame.top() + Board->y() - letters - line, frame.top() + 2);
    SquareValuesLegend->setGeometry(frame.left() + Board->x(), above, size, line);
  }
}

void TKavrin::resizeEvent(QResizeEvent *event) {
  QMainWindow::resizeEvent(event);
  // The list keeps its eight rows in the window's default height; above it,
  // each pixel more gives the list two, so that the blank the default window
  // leaves below the status words goes to the list too and a maximised
  // window's list reaches the foot of the panel.
  if (!m_moveList) return;
  const int extra = std::max(0, height() - DefaultHeight);
  m_moveList->setMaximumHeight(m_moveList->minimumHeight() + 2 * extra);
}

// The window may not shrink below a board with a few pixels around it; the
// layouts add the panels around the frame.
void TKavrin::UpdateMinimumSize() {
  if (!Frame || !Board) return;
  // The board at its pieces' size: a larger window only makes it grow.
  const int size = 8 * SquareSize;
  Frame->setMinimumSize(size + 6, size + 6);
}

void TKavrin::showEvent(QShowEvent *event) {
  QMainWindow::showEvent(event);
  // The window's decorations are known once it is shown: with them it still
  // fits the screen's free area, as far as its minimum size allows.
  const QScreen *screen = this->screen();
  if (!screen || isMaximized() || isFullScreen()) return;
  const QRect area = screen->availableGeometry();
  const QSize decorations = frameGeometry().size() - geometry().size();
  const QSize fitting = size().boundedTo(area.size() - decorations).expandedTo(minimumSize());
  if (fitting != size()) {
    resize(fitting);
    move(area.center() - frameGeometry().center() + pos());
  }
}

void TKavrin::closeEvent(QCloseEvent *event) {
  // Ended from outside, the window closes whatever happens to the game.
  if (!FormClose(!platform::TerminationRequested())) {
    event->ignore();
    return;
  }
  event->accept();
}

bool TKavrin::FormClose(bool mayStay) {
  // A search must not outlive the window that owns its game; the game open
  // now is kept, or stays open when it cannot be and the person says so.
  if (!m_game->keepGame(mayStay)) {
    m_game->ResumeTurn();
    return false;
  }
  SaveConfig();
  return true;
}

bool TKavrin::AskAboutUnkeptGame(const QByteArray &pgn, const QString &why) {
  if (platform::TerminationRequested()) {
    // Nobody is there to ask: the reason goes to the log.
    qWarning("The game could not be kept: %s", qPrintable(why));
    return true;
  }
  for (;;) {
    const platform::MessageResult answer = platform::ShowMessageBox(
        QStringLiteral("The game could not be kept: %1\n\nSave it elsewhere, or discard it?").arg(why), "Kavrin",
        platform::MessageButtons::SaveDiscardCancel, platform::MessageIcon::Warning);
    if (answer == platform::MessageResult::Discard) return true;
    if (answer != platform::MessageResult::Save) return false;
    // Saved, it may go; a Save As given up asks again.
    if (SaveGameAs([&pgn] { return pgn; })) return true;
  }
}

void TKavrin::dragEnterEvent(QDragEnterEvent *event) {
  // While a position is set up the game stays where it is.
  if (event->mimeData()->hasUrls() && !Board->SetupMode()) event->acceptProposedAction();
}

// A dropped file is read as a game file, whatever its extension.
void TKavrin::dropEvent(QDropEvent *event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  if (urls.isEmpty() || !urls.first().isLocalFile() || Board->SetupMode()) return;
  event->acceptProposedAction();
  const QString path = urls.first().toLocalFile();
  if (path.size() <= 250) LoadGameFile(path);
}

void TKavrin::OpenCommandLineFile(const QStringList &arguments) {
  if (arguments.size() > 1 && !arguments[1].isEmpty()) LoadGameFile(arguments[1]);
}

void TKavrin::Open1Click() {
  static const QStringList filters = {"Kavrin games (*.Kvg)", "ChessBase files (*.cbf)", "NicBase files (*.nic)",
                                      "PGN files (*.pgn)",    "all files (*.*)",         "old files (*.chs)"};
  if (!OpenDialog1) {
    OpenDialog1 = new QFileDialog(this);
    OpenDialog1->setObjectName("OpenDialog1");
    OpenDialog1->setFileMode(QFileDialog::ExistingFile);
    OpenDialog1->setDefaultSuffix("chs");
    OpenDialog1->setNameFilters(filters);
  }
  const QString folder = ShortStringText(Config.LastGameFolder);
  if (!folder.isEmpty()) OpenDialog1->setDirectory(folder);
  OpenDialog1->selectNameFilter(filters[5]);
  if (OpenDialog1->exec() != QDialog::Accepted || OpenDialog1->selectedFiles().isEmpty()) return;
  // PGN files, all files and old files are read by their content; the other
  // kinds are listed but not understood.
  const qsizetype chosen = filters.indexOf(OpenDialog1->selectedNameFilter());
  if (chosen != 3 && chosen != 4 && chosen != 5) return;
  repaint();
  // A text file is read as text whichever entry was chosen; the old reader
  // takes what is binary.
  LoadGameFile(OpenDialog1->selectedFiles().first());
}

void TKavrin::SaveAs1Click() {
  SaveGameAs([this] { return m_game->gamePgnText(); });
}

bool TKavrin::SaveGameAs(const std::function<QByteArray()> &pgn) {
  if (!SaveDialog1) {
    SaveDialog1 = new QFileDialog(this);
    SaveDialog1->setObjectName("SaveDialog1");
    SaveDialog1->setAcceptMode(QFileDialog::AcceptSave);
    SaveDialog1->setFileMode(QFileDialog::AnyFile);
    SaveDialog1->setDefaultSuffix("pgn");
    SaveDialog1->setNameFilters({"PGN files (*.pgn)", "all files (*.*)"});
  }
  const QString folder = ShortStringText(Config.LastGameFolder);
  if (!folder.isEmpty()) SaveDialog1->setDirectory(folder);
  if (SaveDialog1->exec() != QDialog::Accepted || SaveDialog1->selectedFiles().isEmpty()) return false;
  QString path = SaveDialog1->selectedFiles().first();
  // A name typed without a suffix gets the dialog's, however the dialog was
  // answered; the dialog asked about the name it gave, not this one.
  if (QFileInfo(path).suffix().isEmpty()) {
    path += ".pgn";
    if (QFileInfo::exists(path) &&
        platform::ShowMessageBox(QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(path), "Kavrin",
                                 platform::MessageButtons::YesNo,
                                 platform::MessageIcon::Warning) != platform::MessageResult::Yes)
      return false;
  }
  SetShortStringText(Config.LastGameFolder, QString::fromUtf8(GameFolderOf(QFile::encodeName(path).toStdString())));
  QString error;
  if (files::WriteWhole(path, pgn(), error)) return true;
  platform::ShowMessageBox(QStringLiteral("The game could not be saved to %1: %2").arg(path, error), "Kavrin",
                           platform::MessageButtons::Ok, platform::MessageIcon::Error);
  return false;
}

void TKavrin::FillRecentMenu() {
  RecentMenu->clear();
  const std::vector<records::RecentGame> games = records::RecentGames(10);
  if (games.empty()) RecentMenu->addAction("(no games kept yet)")->setEnabled(false);
  int number = 0;
  for (const records::RecentGame &game : games) {
    // The players' names are the file's words: no access keys or shortcut columns of theirs.
    QString caption = game.caption;
    caption.replace('&', QStringLiteral("&&")).replace('\t', ' ');
    QAction *action = RecentMenu->addAction(caption);
    action->setObjectName(QStringLiteral("RecentGame%1").arg(++number));
    const QString path = game.path;
    connect(action, &QAction::triggered, this, [this, path] {
      // Opened as a file would be, but the Open dialog's folder stays the person's own.
      const auto folder = Config.LastGameFolder;
      const bool opened = LoadGameFile(path);
      Config.LastGameFolder = folder;
      if (opened) m_game->markOpenedKeptGame();
    });
  }
}

void TKavrin::CopyGame1Click() { QGuiApplication::clipboard()->setText(QString::fromUtf8(m_game->gamePgnText())); }

void TKavrin::CopyPosition1Click() {
  QGuiApplication::clipboard()->setText(QString::fromStdString(m_game->positionFen()));
}

bool TKavrin::LoadGameFile(const QString &path) {
  pgn::GameText text;
  TReadingProgress progress(this);
  switch (records::ReadTextGame(path, text, std::ref(progress))) {
    case records::FileContent::Unreadable:
      return LoadOldGameFile(path, false);
    case records::FileContent::Binary:
      // Only a file named as one is taken for an old game file that is damaged.
      return LoadOldGameFile(path, QFileInfo(path).suffix().compare("chs", Qt::CaseInsensitive) != 0);
    case records::FileContent::Text:
      break;
  }
  SetShortStringText(Config.LastGameFolder, QString::fromUtf8(GameFolderOf(QFile::encodeName(path).toStdString())));
  return OpenGameText(text, QFileInfo(path).fileName());
}

void TKavrin::Paste1Click() {
  const QString clipboard = QGuiApplication::clipboard()->text();
  if (clipboard.trimmed().isEmpty()) {
    Warn("The clipboard holds no text to open as a game.");
    return;
  }
  OpenGameText(pgn::readGameText(clipboard.toStdString()), QString());
}

void TKavrin::ShowOpenedName(const QString &name) {
  if (OpenDialog1) OpenDialog1->selectFile(name);
  if (NamesCaption.isEmpty()) setWindowTitle("Kavrin - " + name);
}

void TKavrin::ShowGameNames() {
  const QString names = m_game->playersCaption();
  const QString caption = names.isEmpty() ? QString() : "Kavrin - " + names;
  // While a position is set up the caption to come back to changes instead;
  // names that went with their game give way to the program's name.
  const bool setup = Board->SetupMode();
  const QString shown = setup ? SavedCaption : windowTitle();
  const QString next = !caption.isEmpty()                                 ? caption
                       : !NamesCaption.isEmpty() && shown == NamesCaption ? "Kavrin"
                                                                          : shown;
  NamesCaption = caption;
  if (setup)
    SavedCaption = next;
  else
    setWindowTitle(next);
  m_readouts->showPlayers(m_game->mode(), m_game->playerName(QUILLON_WHITE), m_game->playerName(QUILLON_BLACK));
}

void TKavrin::GameInformation1Click() {
  TGameInfoDlg dialog(m_game->gameTags(), this);
  if (dialog.exec() == QDialog::Accepted) m_game->setRoster(dialog.roster());
}

bool TKavrin::OpenGameText(const pgn::GameText &text, const QString &name) {
  const QString where = name.isEmpty() ? QString() : name + ": ";
  // Everything that can be known without the engine first: a text without a
  // game, or a chooser cancelled, leaves the game as it is, search included.
  if (text.kind == pgn::GameText::Kind::None) {
    Warn(where + QString::fromStdString(text.error));
    return false;
  }
  size_t index = 0;
  if (text.kind == pgn::GameText::Kind::Pgn && text.games.size() > 1) {
    const int chosen = ChooseGame(this, text);
    if (chosen < 0) return false;
    index = static_cast<size_t>(chosen);
  }
  records::LoadedGame game;
  const bool opened = m_game->replaceGame(GameControl::Replacement::Opened, [&] {
    game = records::LoadGameText(text, index);
    // A game whose first move does not resolve is no game to open either.
    const bool noMoveRead = text.kind == pgn::GameText::Kind::Pgn && game.moves.empty() && !game.message.isEmpty();
    if (!game.accepted || noMoveRead) {
      Warn(where + game.message);
      return std::optional<GameControl::GameSetUp>();
    }
    std::vector<int64_t> clocks;
    for (const pgn::PgnEntry::MoveNote &note : game.notes) clocks.push_back(note.clock);
    return std::optional<GameControl::GameSetUp>(
        {game.start, game.moves, game.tags, game.result,
         review::ReviewOfNotes(game.start, game.moves, game.startEval, game.notes), clocks});
  });
  if (!opened) return false;
  if (!name.isEmpty()) ShowOpenedName(name);
  if (!game.message.isEmpty()) Warn(where + game.message);
  return true;
}

bool TKavrin::LoadOldGameFile(const QString &path, bool neitherUnlessGame) {
  const QString neither = QStringLiteral("%1 is neither a game text (PGN or FEN) nor a game file of Kavrin's.")
                              .arg(QFileInfo(path).fileName());
  // 2. The folder is remembered for the next Open.
  const std::string local = QFile::encodeName(path).toStdString();
  SetShortStringText(Config.LastGameFolder, QString::fromUtf8(GameFolderOf(local)));
  // 3-4. The whole file is read before the game is touched: a file that cannot
  // be read leaves the current game as it is, its turn and search included.
  GameFileContent content;
  std::string error;
  if (!ReadGameFile(local, content, error)) {
    platform::ShowMessageBox(neitherUnlessGame ? neither : QString::fromUtf8(error), "Kavrin",
                             platform::MessageButtons::Ok, platform::MessageIcon::Error);
    return false;
  }
  // 1, 5-7. Into the engine, each move listed as it is played. A game file none
  // of whose moves the engine takes holds no game, and the game on the board stays.
  GameFileLoad load;
  const bool opened = m_game->replaceGame(GameControl::Replacement::Opened, [&] {
    load = ApplyGameFile(content, {});
    if (content.Kind == GameFileKind::Position) {
      // A position the engine refused leaves it at the initial position.
      const pgn::Position start = load.BoardResult == QUILLON_OK
                                      ? records::PositionOfBoard(content.Board.data(), content.Side)
                                      : pgn::initialPosition();
      return std::optional<GameControl::GameSetUp>({start, {}});
    }
    if (load.MovesPlayed == 0) {
      if (neitherUnlessGame)
        Warn(neither);
      else
        Warn(load.Messages.empty() ? QStringLiteral("\"%1\" holds no moves.").arg(QString::fromUtf8(content.Name))
                                   : QString::fromUtf8(load.Messages.front().Text));
      return std::optional<GameControl::GameSetUp>();
    }
    NewGame();
    const auto played = content.Moves.begin() + static_cast<std::ptrdiff_t>(load.MovesPlayed);
    return std::optional<GameControl::GameSetUp>({pgn::initialPosition(), {content.Moves.begin(), played}});
  });
  if (!opened) return false;
  // 8-9. Two people, the game as read listed, and what could not be read said.
  ShowOpenedName(QFileInfo(path).fileName());
  for (const GameFileMessage &message : load.Messages)
    platform::ShowMessageBox(QString::fromUtf8(message.Text), QString::fromUtf8(message.Caption),
                             platform::MessageButtons::Ok, platform::MessageIcon::Warning);
  return true;
}

// The developer's position buttons. A position the engine refuses changes nothing.
// The texts are read before the search is stopped: a failed read leaves the game as it is.
void TKavrin::SpeedButton5Click() {
  QString path = platform::FindDataFile(QString::fromLatin1(TestSuiteFileName));
  if (path.isEmpty()) path = QCoreApplication::applicationDirPath() + '/' + QString::fromLatin1(TestSuiteFileName);
  if (!TestSuite.OpenTestSuite(QFile::encodeName(path).toStdString())) {
    TestSuite.CloseTestSuite();
    return;
  }
  ShowParsedPosition(false);
}

void TKavrin::SpeedButton7Click() {
  if (!TestSuite.NextTest()) {
    platform::ShowMessageBox(QString::fromLatin1(NextTestFailedText), QString::fromLatin1(NextTestFailedCaption));
    return;
  }
  ShowParsedPosition(true);
}

void TKavrin::SpeedButton8Click() {
  if (!TestSuite.LoadBuiltInPosition()) return;
  ShowParsedPosition(false);
}

void TKavrin::ShowParsedPosition(bool clearClock) {
  const bool shown = m_game->replaceGame(
      GameControl::Replacement::TestPosition,
      [this] {
        if (TestSuite.SetParsedPosition() != QUILLON_OK) return std::optional<GameControl::GameSetUp>();
        return std::optional<GameControl::GameSetUp>({records::EnginePosition(), {}});
      },
      clearClock);
  if (shown) LLimit->setText(QString::fromStdString(TestSuite.TestId));
}

// Game → Review game

void TKavrin::BuildReviewBox(QWidget *parent, QBoxLayout *layout) {
  // Under the move list: the progress of a review running, then the graph
  // and summary of a finished one; nothing of it without a review.
  m_reviewRunning = new QWidget(parent);
  m_reviewRunning->setObjectName("ReviewRunning");
  auto *row = new QHBoxLayout(m_reviewRunning);
  row->setContentsMargins(2, 2, 2, 2);
  m_reviewProgress = new QProgressBar(m_reviewRunning);
  m_reviewProgress->setObjectName("ReviewProgress");
  m_reviewProgress->setTextVisible(true);
  m_reviewCancel = new QPushButton("Cancel", m_reviewRunning);
  m_reviewCancel->setObjectName("ReviewCancel");
  row->addWidget(m_reviewProgress, 1);
  row->addWidget(m_reviewCancel);
  m_reviewRunning->hide();
  layout->addWidget(m_reviewRunning);
  m_evalGraph = new EvalGraph(parent);
  m_evalGraph->setObjectName("EvalGraph1");
  m_evalGraph->setFixedHeight(110);
  // A click walks the game; the keys stay the window's (Home, End, the arrows).
  m_evalGraph->setFocusPolicy(Qt::NoFocus);
  m_evalGraph->hide();
  layout->addWidget(m_evalGraph);
  m_reviewSummary = new QLabel(parent);
  m_reviewSummary->setObjectName("LReviewSummary");
  m_reviewSummary->setWordWrap(true);
  QFont small = m_reviewSummary->font();
  small.setPixelSize(11);
  m_reviewSummary->setFont(small);
  m_reviewSummary->hide();
  layout->addWidget(m_reviewSummary);
}

void TKavrin::ReviewGame1Click() {
  QInputDialog dialog(this);
  dialog.setObjectName("ReviewDlg");
  dialog.setWindowTitle("Review game");
  dialog.setInputMode(QInputDialog::DoubleInput);
  dialog.setLabelText("Seconds per position:");
  dialog.setDoubleDecimals(1);
  dialog.setDoubleRange(0.1, 10);
  dialog.setDoubleStep(0.1);
  dialog.setDoubleValue(0.3);
  if (dialog.exec() != QDialog::Accepted) return;
  QString why;
  if (!m_game->startReview(static_cast<int>(std::lround(dialog.doubleValue() * 1000)), why))
    platform::ShowMessageBox(why, "Kavrin", platform::MessageButtons::Ok, platform::MessageIcon::Warning);
}

void TKavrin::ShowReview() {
  const bool running = m_game->reviewRunning();
  // Busy until the first position is done; then the positions done of all.
  if (running && m_game->reviewer().results().empty()) m_reviewProgress->setRange(0, 0);
  m_reviewRunning->setVisible(running);
  const bool done = !m_game->review().empty();
  if (done) m_evalGraph->setValues(m_game->reviewValues());
  m_evalGraph->setVisible(done);
  m_reviewSummary->setText(m_game->reviewSummary());
  m_reviewSummary->setVisible(done);
  ShowReviewedPosition();
}

void TKavrin::ShowReviewedPosition() {
  if (!m_game->review().empty()) m_evalGraph->setSelected(static_cast<size_t>(m_game->halfMoveCount()));
  m_analysis->showReview(*m_game);
}
