#include "Kavrin.h"

#include <QAbstractEventDispatcher>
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
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "About.h"
#include "BoardFrame.h"
#include "Color.h"
#include "Config.h"
#include "EngineSeat.h"
#include "GameChooser.h"
#include "GameFile.h"
#include "GameRecords.h"
#include "MyPanelBoard.h"
#include "Pgn.h"
#include "PieceSets.h"
#include "PromoteDlg.h"
#include "TimeCtrl.h"
#include "engines/EngineDlg.h"
#include "platform/Help.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/System.h"

std::atomic<uint8_t> ThreadFinished{1};
std::atomic<int> SearchThreadsRunning{0};
std::atomic<int> SearchThreadsPeak{0};
TKavrin *Kavrin = nullptr;

namespace {

constexpr int HelpContents = 1;
constexpr int HelpSetup = 501;
const QString SideNames[2] = {QStringLiteral(" White "), QStringLiteral(" Black ")};

QString MoveText(const MoveRecord &move, int32_t limit) {
  char text[34] = {};
  if (MoveToStr(&move, text, limit) != QUILLON_OK) return {};
  return QString::fromLatin1(text);
}

// The move list draws every cell itself: blue move numbers, moves aligned on
// their last square with the check or mate sign in the margin, and a raised
// frame around the selected cell.
class MoveCellDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
    // Draw_move
    painter->save();
    const QPalette &palette = option.palette;
    QRect rect = option.rect;
    painter->fillRect(rect, palette.color(QPalette::Button));
    if (option.state & QStyle::State_Selected) {
      painter->setPen(palette.color(QPalette::Light));
      painter->drawLine(rect.topLeft(), rect.topRight());
      painter->drawLine(rect.topLeft(), rect.bottomLeft());
      painter->setPen(palette.color(QPalette::Dark));
      painter->drawLine(rect.bottomLeft(), rect.bottomRight());
      painter->drawLine(rect.topRight(), rect.bottomRight());
    }
    painter->setFont(option.font);
    if (index.column() == 0) {
      painter->setPen(Qt::blue);
      painter->drawText(rect, Qt::AlignCenter, QString::number(index.row() + 1));
    } else {
      const QString text = index.data().toString().left(10);
      QRect area = rect.adjusted(0, 1, -15, -1);
      if (text.endsWith('#') || text.endsWith('+')) area.setRight(area.right() + 9);
      painter->setPen(Qt::black);
      painter->drawText(area, Qt::AlignRight | Qt::AlignVCenter, text);
    }
    painter->restore();
  }
};

// The player pictures: a person for a human side, a rook for the engine's.
QPixmap PersonPicture(int colour) {
  QPixmap picture(40, 40);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor fill = colour == 0 ? QColor(250, 240, 215) : QColor(200, 40, 30);
  painter.setPen(QPen(QColor(60, 40, 20), 1.5));
  painter.setBrush(fill);
  painter.drawEllipse(QRectF(13, 4, 14, 14));
  QPainterPath body;
  body.moveTo(5, 38);
  body.cubicTo(5, 24, 12, 20, 20, 20);
  body.cubicTo(28, 20, 35, 24, 35, 38);
  body.closeSubpath();
  painter.drawPath(body);
  return picture;
}

QPixmap RookPicture(int colour) {
  QImage image(SquareSize, SquareSize, QImage::Format_RGB32);
  image.fill(QColor(192, 192, 192));
  QPainter painter(&image);
  DrawPiece(painter, QPoint(2, 2), 3, colour);
  painter.end();
  return QPixmap::fromImage(image.scaled(40, 40, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

QLabel *Picture(QWidget *parent, const char *name, const QPixmap &pixmap) {
  auto *label = new QLabel(parent);
  label->setObjectName(name);
  label->setPixmap(pixmap);
  label->setFixedSize(42, 42);
  label->setAlignment(Qt::AlignCenter);
  return label;
}

// A piece box of setup mode: the piece of its tag in the setup colour, sunken
// while it is the piece a click on the board places.
class PieceBox : public QWidget {
 public:
  PieceBox(QWidget *parent, const char *name, int tag, TKavrin *window, TPaBoard *board)
      : QWidget(parent), m_tag(tag), m_window(window), m_board(board) {
    setObjectName(name);
    setProperty("tag", tag);
    setFixedSize(64, 64);
  }

 protected:
  // PaintBox1Paint
  void paintEvent(QPaintEvent *) override {
    QImage image(size(), QImage::Format_RGB32);
    image.fill(palette().color(QPalette::Button));
    QPainter painter(&image);
    const bool selected = m_board->SetupPiece() == m_tag;
    const QRect frame = rect().adjusted(0, 0, -1, -1);
    painter.setPen(selected ? Qt::black : palette().color(QPalette::Light));
    painter.drawLine(frame.topLeft(), frame.topRight());
    painter.drawLine(frame.topLeft(), frame.bottomLeft());
    painter.setPen(selected ? palette().color(QPalette::Light) : Qt::black);
    painter.drawLine(frame.bottomLeft(), frame.bottomRight());
    painter.drawLine(frame.topRight(), frame.bottomRight());
    const int offset = (height() - (SquareSize - 4)) / 2;
    DrawPiece(painter, QPoint(offset, offset), m_tag, m_board->SetupColour());
    painter.end();
    QPainter(this).drawImage(0, 0, image);
  }
  void mousePressEvent(QMouseEvent *) override { m_window->PaintBoxClick(m_tag); }

 private:
  int m_tag;
  TKavrin *m_window;
  TPaBoard *m_board;
};

QFrame *Panel(QWidget *parent, const char *name, QFrame::Shape shape = QFrame::Panel,
              QFrame::Shadow shadow = QFrame::Raised) {
  auto *panel = new QFrame(parent);
  panel->setObjectName(name);
  panel->setFrameShape(shape);
  panel->setFrameShadow(shadow);
  return panel;
}

}  // namespace

QString ValueText(int32_t value, int32_t nodes) {
  QString text;
  if (std::abs(value) > 25000) {
    const int n = (32064 - std::abs(value)) / 256;
    text = (value > 0 ? QStringLiteral("Mate_") : QStringLiteral("-Mate_")) + QString::number(n);
  } else {
    text = QString::number(value / 256.0, 'f', 2);
  }
  if (std::abs(value) < 10) text = nodes != 0 ? QStringLiteral("==") : QString();
  if (nodes < 0) text = QStringLiteral("book");
  return text;
}

QString NodesText(int32_t nodes, bool searching) {
  if (nodes <= 0) return {};
  return QString::number(searching ? nodes / 1000 * 1000 : nodes);
}

TKavrin::TKavrin(QWidget *parent) : QMainWindow(parent) {
  Kavrin = this;
  FormCreate();
}

TKavrin::~TKavrin() {
  StopThinking();
  if (Kavrin == this) Kavrin = nullptr;
}

void TKavrin::FormCreate() {
  setObjectName("Kavrin");
  setWindowTitle("Kavrin");
  QFont font = this->font();
  font.setPixelSize(14);
  setFont(font);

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
  middle->addWidget(Frame, 1);

  auto *statbar = Panel(central, "Statbar");
  statbar->setFixedHeight(23);
  BuildStatusBar(statbar);
  middle->addWidget(statbar);
  outer->addLayout(middle, 1);

  auto *panel1 = Panel(central, "Panel1");
  panel1->setFixedWidth(184);
  auto *panel1Layout = new QVBoxLayout(panel1);
  panel1Layout->setContentsMargins(0, 0, 0, 0);
  InfoPanel = Panel(panel1, "InfoPanel", QFrame::NoFrame);
  BuildInfoPanel(InfoPanel);
  panel1Layout->addWidget(InfoPanel);
  SetupPanel = Panel(panel1, "SetupPanel", QFrame::NoFrame);
  BuildSetupPanel(SetupPanel);
  SetupPanel->hide();
  panel1Layout->addWidget(SetupPanel);
  outer->addWidget(panel1);
  setCentralWidget(central);

  BuildMenus();

  Seat = new TEngineSeat(this);
  connect(Seat, &TEngineSeat::moved, this, &TKavrin::EngineMoved);
  connect(Seat, &TEngineSeat::failed, this, &TKavrin::EngineFailed);
  const engines::EngineChoice engineChoice = engines::LoadEngineChoice();
  Seat->SetChoice(engineChoice, TEngineSeat::EntryOf(engineChoice));

  Timer1 = new QTimer(this);
  Timer1->setObjectName("Timer1");
  Timer1->setInterval(250);
  connect(Timer1, &QTimer::timeout, this, &TKavrin::TimerProc);
  Timer1->start();
  DeadlineTimer = new QTimer(this);
  DeadlineTimer->setSingleShot(true);
  connect(DeadlineTimer, &QTimer::timeout, this, &TKavrin::AppIdle);

  // The idle pass runs whenever the event queue has become empty; it never
  // busy-loops, since it only reports work done.
  connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this, &TKavrin::AppIdle);

  // 3. Sizes; 4. the time control; 5. clocks; 6. the tool bar.
  FormResize();
  LLimit->setText(TimeControlText(Config));
  ClockLabels[0] = LWTime;
  ClockLabels[1] = LBTime;
  TurnSide = 0;
  GameOver = false;
  Panel2->setVisible(Config.ToolbarVisible != 0);

  // 7. Two people at the start, whatever was played last; 8. drops.
  SetGameMode(ModeTwoPlayers);
  setAcceptDrops(true);

  // 9.
  NewGame();
  ResetGame();

  UpdateMinimumSize();
  // Room for the board with its coordinates, but never more than the screen
  // shows (a large piece set on a small or magnified screen).
  QSize size = sizeHint().expandedTo(minimumSizeHint()).expandedTo(QSize(688, 536));
  if (const QScreen *screen = QGuiApplication::primaryScreen()) {
    const QSize frame = frameGeometry().size() - geometry().size();
    size = size.boundedTo(screen->availableGeometry().size() - frame);
    resize(size);
    move(screen->availableGeometry().center() - rect().center());
  } else {
    resize(size);
  }
  StringGrid1->setFocus();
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

void TKavrin::BuildStatusBar(QFrame *panel) {
  auto *layout = new QHBoxLayout(panel);
  layout->setContentsMargins(1, 1, 1, 1);
  layout->setSpacing(2);
  auto *nodePanel = Panel(panel, "NodePanel", QFrame::Panel, QFrame::Sunken);
  nodePanel->setFixedWidth(150);
  auto *nodeLayout = new QHBoxLayout(nodePanel);
  nodeLayout->setContentsMargins(3, 0, 3, 0);
  LNodes = new QLabel(nodePanel);
  LNodes->setObjectName("LNodes");
  LNodes->setToolTip("positions seen");
  CurLabel = new QLabel(nodePanel);
  CurLabel->setObjectName("CurLabel");
  nodeLayout->addWidget(LNodes, 1);
  nodeLayout->addWidget(CurLabel, 1);
  layout->addWidget(nodePanel);

  auto *panel7 = Panel(panel, "Panel7", QFrame::Panel, QFrame::Sunken);
  panel7->setFixedWidth(70);
  auto *valueLayout = new QHBoxLayout(panel7);
  valueLayout->setContentsMargins(3, 0, 3, 0);
  LValue = new QLabel(panel7);
  LValue->setObjectName("LValue");
  LValue->setToolTip("evaluation ");
  QFont bold = LValue->font();
  bold.setBold(true);
  LValue->setFont(bold);
  LValue->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  valueLayout->addWidget(LValue);
  layout->addWidget(panel7);

  auto *spacer = new QLabel(panel);
  spacer->setObjectName("Label2");
  spacer->setFixedWidth(4);
  layout->addWidget(spacer);

  LHint = new QLabel(panel);
  LHint->setObjectName("LHint");
  LHint->setToolTip("best line");
  LHint->setFrameShape(QFrame::Panel);
  LHint->setFrameShadow(QFrame::Sunken);
  LHint->setMinimumWidth(1);
  layout->addWidget(LHint, 1);
}

void TKavrin::BuildInfoPanel(QFrame *panel) {
  auto *layout = new QVBoxLayout(panel);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  auto *panel3 = Panel(panel, "Panel3");
  panel3->setFixedHeight(59);
  panel3->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(panel3, &QWidget::customContextMenuRequested, this,
          [this, panel3](const QPoint &at) { PopupMenu1->popup(panel3->mapToGlobal(at)); });
  auto *players = new QHBoxLayout(panel3);
  players->setContentsMargins(6, 2, 6, 2);
  W_ind = new QLabel(">", panel3);
  W_ind->setObjectName("W_ind");
  WHand = Picture(panel3, "WHand", PersonPicture(0));
  Wrook = Picture(panel3, "Wrook", RookPicture(0));
  BHand = Picture(panel3, "BHand", PersonPicture(1));
  BRook = Picture(panel3, "BRook", RookPicture(1));
  B_ind = new QLabel(">", panel3);
  B_ind->setObjectName("B_ind");
  QFont marker = W_ind->font();
  marker.setPixelSize(20);
  marker.setBold(true);
  W_ind->setFont(marker);
  B_ind->setFont(marker);
  players->addWidget(W_ind);
  players->addWidget(WHand);
  players->addWidget(Wrook);
  players->addStretch();
  players->addWidget(B_ind);
  players->addWidget(BHand);
  players->addWidget(BRook);
  layout->addWidget(panel3);

  auto *panel4 = Panel(panel, "Panel4");
  panel4->setFixedHeight(24);
  auto *clocks = new QHBoxLayout(panel4);
  clocks->setContentsMargins(8, 0, 8, 0);
  QFont clockFont = font();
  clockFont.setPixelSize(18);
  LWTime = new QLabel("0:0", panel4);
  LWTime->setObjectName("LWTime");
  LWTime->setToolTip("White time");
  LBTime = new QLabel("0:0", panel4);
  LBTime->setObjectName("LBTime");
  LBTime->setToolTip("Black time");
  for (QLabel *label : {LWTime, LBTime}) label->setFont(clockFont);
  clocks->addWidget(LWTime);
  clocks->addStretch();
  clocks->addWidget(LBTime);
  layout->addWidget(panel4);

  StringGrid1 = new QTableWidget(1, 3, panel);
  StringGrid1->setObjectName("StringGrid1");
  StringGrid1->horizontalHeader()->hide();
  StringGrid1->verticalHeader()->hide();
  StringGrid1->verticalHeader()->setDefaultSectionSize(20);
  StringGrid1->setShowGrid(false);
  StringGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  StringGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  StringGrid1->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
  StringGrid1->setItemDelegate(new MoveCellDelegate(StringGrid1));
  // Eight rows of 20 px inside the grid's frame, as in a 164-pixel grid with its border.
  StringGrid1->ensurePolished();
  StringGrid1->setFixedHeight(8 * 20 + 2 * StringGrid1->frameWidth());
  QFont gridFont = font();
  gridFont.setPixelSize(15);
  StringGrid1->setFont(gridFont);
  // The columns follow the grid's width once the layout has given it one.
  StringGrid1->horizontalHeader()->setMinimumSectionSize(1);
  StringGrid1->installEventFilter(this);
  FitMoveColumns();
  // A click on a listed move shows the position after it.
  connect(StringGrid1, &QTableWidget::cellClicked, this, [this](int row, int column) {
    const QTableWidgetItem *cell = StringGrid1->item(row, column);
    if (column < 1 || row < 0 || !cell || cell->text().isEmpty()) return;
    const size_t halfMoves = static_cast<size_t>(row) * 2 + static_cast<size_t>(column);
    if (halfMoves <= GameMoves.size()) WalkTo(halfMoves);
  });
  layout->addWidget(StringGrid1);

  CheckL = new QLabel(panel);
  CheckL->setObjectName("CheckL");
  CheckL->setAlignment(Qt::AlignCenter);
  CheckL->setStyleSheet("color: blue");
  CheckL->setWordWrap(true);
  layout->addWidget(CheckL);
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
  connect(GoToStart1, &QAction::triggered, this, [this] { WalkTo(0); });
  GoToEnd1 = item(moveMenu, "GoToEnd1", "To the &end", QKeySequence(Qt::Key_End));
  connect(GoToEnd1, &QAction::triggered, this, [this] { WalkTo(SIZE_MAX); });
  // The arrow keys step through the game as the list's clicks do.
  StepBack1 = item(moveMenu, "StepBack1", "&Back one move", QKeySequence(Qt::Key_Left));
  connect(StepBack1, &QAction::triggered, this, [this] {
    if (!GameMoves.empty()) WalkTo(GameMoves.size() - 1);
  });
  StepForward1 = item(moveMenu, "StepForward1", "&Forward one move", QKeySequence(Qt::Key_Right));
  connect(StepForward1, &QAction::triggered, this, [this] { WalkTo(GameMoves.size() + 1); });
  // A new game has nothing to take back or replay.
  for (QAction *action : {Undo1, Redo1, GoToStart1, GoToEnd1, StepBack1, StepForward1}) action->setEnabled(false);

  QMenu *boardMenu = MainMenu1->addMenu("&Board");
  Reversed1 = item(boardMenu, "Reversed1", "&Reversed");
  Reversed1->setCheckable(true);
  connect(Reversed1, &QAction::triggered, this, &TKavrin::Reversed1Click);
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

void TKavrin::BuildSetupPanel(QFrame *panel) {
  panel->setFixedWidth(182);
  auto *label = new QLabel("Setup", panel);
  label->setObjectName("Label3");
  label->setGeometry(0, 0, 182, 29);
  label->setAlignment(Qt::AlignCenter);
  QFont font = label->font();
  font.setPixelSize(23);
  font.setUnderline(true);
  label->setFont(font);
  label->setStyleSheet("color: rgb(128, 0, 0)");
  const struct {
    const char *name;
    int tag, x, y;
  } boxes[] = {{"PaintBox1", QUILLON_QUEEN, 25, 41},
               {"PaintBox2", QUILLON_ROOK, 96, 41},
               {"PaintBox3", QUILLON_BISHOP, 25, 112},
               {"PaintBox4", QUILLON_KNIGHT, 96, 112},
               {"PaintBox5", QUILLON_PAWN, 25, 185}};
  for (const auto &box : boxes) {
    auto *paintBox = new PieceBox(panel, box.name, box.tag, this, Board);
    paintBox->move(box.x, box.y);
    if (box.tag == Board->SetupPiece()) SelectedPieceBox = paintBox;
  }
  Button1 = new QPushButton("black", panel);
  Button1->setObjectName("Button1");
  Button1->setGeometry(96, 185, 64, 64);
  connect(Button1, &QPushButton::clicked, this, &TKavrin::Button1Click);
  panel->setMinimumHeight(260);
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
  Forcemove1->setText(Deadline != 0 ? "&Force move" : "&Think");
}

// Game control

bool TKavrin::IsComputerTurn() const {
  switch (GameMode) {
    case ModeKavrinBlack:
      return TurnSide == 1;
    case ModeKavrinWhite:
      return TurnSide == 0;
    case ModeDemo:
      return true;
    default:
      return false;
  }
}

void TKavrin::StartEngineThread(int64_t deadline) {
  // The search is not re-entrant: whatever started the one still running, it
  // ends before the next begins.
  StopThinking();
  HaveFoundMove = false;
  // A move of the engine's here replaces the moves waiting for Redo: their
  // line is recorded now, while the engine stands at the position shown.
  ReplacedLine = RedoGroups.empty() ? QByteArray() : KeptGameText();
  Deadline = deadline;
  ++SearchesStarted;
  if (Seat->External()) {
    // The program is told the game's real history and the time control; its
    // move comes back as a signal, and the deadline only asks for it sooner.
    std::vector<MoveRecord> moves;
    for (const PlayedMove &played : GameMoves) moves.push_back(played.move);
    const int64_t allowance = std::clamp<int64_t>(deadline - platform::TickCount(), MinimumAllowance, INT32_MAX);
    Seat->Go(GameStart, moves,
             deadline == NoDeadline
                 ? engines::SearchLimits::Infinite()
                 : TEngineSeat::LimitsOf(Config, Clocks[0], Clocks[1], static_cast<int32_t>(allowance)));
    return;
  }
  ThreadFinished = 0;
  // Detached: the window watches ThreadFinished, and StopThinking waits for it.
  std::thread([] {
    const int running = ++SearchThreadsRunning;
    for (int peak = SearchThreadsPeak; running > peak && !SearchThreadsPeak.compare_exchange_weak(peak, running);) {
    }
    uint8_t status = 0;
    Think(INT32_MAX, &status);
    --SearchThreadsRunning;
    ThreadFinished = 1;
    // The idle pass plays the move as soon as the window thread gets to it.
    // The call goes through the application, which outlives every window:
    // the window may be gone by the time the window thread runs it.
    QMetaObject::invokeMethod(
        qApp,
        [] {
          if (Kavrin) Kavrin->AppIdle();
        },
        Qt::QueuedConnection);
  }).detach();
}

void TKavrin::WakeForDeadline() {
  // The idle pass checks the deadline; a timer at the deadline wakes it on time.
  if (Deadline != 0 && Deadline != NoDeadline) {
    const int64_t wait = Deadline - platform::TickCount();
    DeadlineTimer->start(static_cast<int>(std::clamp<int64_t>(wait, 0, 1 << 30)));
  }
}

void TKavrin::NextTurn(bool startClock) {
  // Whoever is to move now, a search of the turn before has no say in it.
  StopThinking();
  // 1-2.
  TurnSide = GetPlayer();
  if (GameOver) return;
  // 3. Looking through the game runs no clock; the next move starts one.
  if (startClock) {
    Clocks[TurnSide ^ 1].Stop();
    Clocks[TurnSide].Mark();
    Clocks[TurnSide].Start();
  }
  if (IsComputerTurn() && !Looking) {
    // 4.
    Board->SetEnabled(false);
    StartEngineThread(ComputeDeadline(Config, Clocks[TurnSide], Clocks[TurnSide ^ 1]));
    WakeForDeadline();
  } else {
    // 5.
    Board->SetEnabled(true);
    Board->unsetCursor();
    Board->PrepareLegalMoves();
    if (GameMode == ModeAnalysis) StartEngineThread(NoDeadline);
  }
}

void TKavrin::AppIdle() {
  if (Deadline == 0) return;
  if (Seat->External()) {
    if (Deadline != NoDeadline && platform::TickCount() >= Deadline) Seat->Stop();
    return;
  }
  if (ThreadFinished == 0) {
    if (platform::TickCount() >= Deadline) AbortSearch();
    return;
  }
  if (Deadline == NoDeadline) {
    // An analysis or Think ended by itself: nothing is played now, but what it
    // found is kept for Space.
    Deadline = 0;
    MoveRecord line[34] = {};
    int32_t value = 0;
    HaveFoundMove = GetMainLine(&value, line, 1) == QUILLON_OK && line[0].piece != 0;
    FoundMove = line[0];
    return;
  }
  ForceMove();
  Deadline = 0;
  ComputerMoved();
}

void TKavrin::ComputerMoved() {
  HaveFoundMove = false;
  ShowGameStatus();
  // An accepted resignation: the engine's move is taken back, and the side to
  // move is the engine's again.
  if (LastStatus == 4) {
    RetractMove();
    TurnSide = GetPlayer();
    ShowSideToMove();
    return;
  }
  MoveRecord move{};
  GetLastMove(&move);
  // A move of its own replaces the moves taken back, which are kept as a game.
  if (!RedoGroups.empty()) KeepGameText(ReplacedLine);
  ReplacedLine.clear();
  RedoGroups.clear();
  Looking = false;
  AddMoveToList(move, true);
  if ((GameMode == ModeKavrinBlack || GameMode == ModeKavrinWhite) && Config.SoundMode == 1) platform::DefaultBeep();
  Board->ShowMove(move);
  UpdateReadouts(false);
  NextTurn();
}

void TKavrin::AcceptHuman(const MoveRecord &move) {
  // Not only an analysis: a person's move during a Think search for them ends
  // it too, and what it found is forgotten.
  StopThinking();
  HaveFoundMove = false;
  // An accepted resignation stands until the position changes: the engine's
  // move was taken back for it, and no move is made over it.
  if (GameOver && LastStatus == 4) {
    Board->ReloadPosition();
    return;
  }
  // A move the engine refuses (the board's list was of another position) is
  // neither listed nor answered; the board shows the engine's position again.
  const uint8_t mover = GetPlayer();
  // The moves waiting for Redo are replaced by this one: their line is kept as
  // a game, recorded while the engine still stands at the position shown.
  const QByteArray replaced = RedoGroups.empty() ? QByteArray() : KeptGameText();
  if (SubmitMove(&move) != QUILLON_OK || GetPlayer() == mover) {
    Board->ReloadPosition();
    ResumeTurn();
    return;
  }
  KeepGameText(replaced);
  RedoGroups.clear();
  Looking = false;
  AddMoveToList(move, true);
  // The board placed the piece itself; the marks follow the engine's record of the move.
  Board->ReloadPosition();
  ShowGameStatus();
  NextTurn();
}

void TKavrin::StopThinking() {
  // A search that has ended but whose move the idle pass has not yet played
  // is over as well: its move is never played.
  Deadline = 0;
  if (Seat) Seat->Cancel();
  if (ThreadFinished == 1) return;
  if (AbortSearch() != QUILLON_OK && AbortSearch() != QUILLON_OK && ThreadFinished == 0)
    platform::ShowMessageBox("Engine error #04", "no info", platform::MessageButtons::Ok);
  // No engine call of the window may overlap the ending search.
  while (ThreadFinished == 0) {
    AbortSearch();
    platform::YieldProcessor();
  }
}

void TKavrin::ChooseClick(QAction *item) { SetGameMode(static_cast<uint8_t>(item->data().toInt())); }

void TKavrin::SetGameMode(uint8_t mode) {
  // 1.
  const bool wasComputerTurn = IsComputerTurn();
  const bool wasAnalysis = GameMode == ModeAnalysis;
  // 2.
  const bool whiteHuman = mode == ModeKavrinBlack || mode == ModeTwoPlayers || mode == ModeAnalysis;
  const bool blackHuman = mode == ModeKavrinWhite || mode == ModeTwoPlayers || mode == ModeAnalysis;
  WHand->setVisible(whiteHuman);
  Wrook->setVisible(!whiteHuman);
  BHand->setVisible(blackHuman);
  BRook->setVisible(!blackHuman);
  // 3.
  for (QActionGroup *group : {PlayersGroup, PopupGroup})
    for (QAction *action : group->actions())
      if (action->data().toInt() == mode) action->setChecked(true);
  // 4. Choosing who plays is choosing to play on from here.
  GameMode = mode;
  Config.LastGameMode = mode;
  Looking = false;
  // 5. A demonstration needs a clock to end each move.
  if (mode == ModeDemo && Config.TimeControlKind == NoLimit) {
    Config.TimeControlKind = GameTime;
    LLimit->setText(TimeControlText(Config));
  }
  // 6. Leaving analysis for a person's turn ends the analysis too: no mode but
  // analysis searches on a person's turn.
  if (IsComputerTurn() != wasComputerTurn || mode == ModeAnalysis || wasAnalysis) {
    if (!IsComputerTurn()) StopThinking();
    NextTurn();
  }
  UpdateUndoRedo();
}

void TKavrin::ResetGame(bool keepMoveList) {
  // 1-4.
  StopThinking();
  if (!keepMoveList) HalfMoveCount = 0;
  LastShownValue = 12000;
  Seat->Forget();
  for (int side = 0; side < 2; ++side) {
    Clocks[side].Clear();
    ClockLabels[side]->setText("0:0");
  }
  setWindowTitle("Kavrin");
  GameOver = false;
  ResignUnrefused = true;
  HaveFoundMove = false;
  // 7 before 5: the read-outs are emptied first, so that the words of a
  // finished game stay.
  UpdateReadouts(true);
  // 5.
  ShowGameStatus();
  Board->ReloadPosition();
  // 6.
  if (!keepMoveList) ClearMoveList();
  // 8.
  TurnSide = GetPlayer();
  if (Config.TimeControlKind == MaxDepth) SetMaxDepth(Config.MaxDepthPlies);
  // 9.
  Board->SetEnabled(true);
  ResumeTurn();
}

void TKavrin::ResumeTurn() {
  if (Board->SetupMode() || GameOver) return;
  if (IsComputerTurn() || GameMode == ModeAnalysis) NextTurn();
}

void TKavrin::ClearMoveList() {
  HalfMoveCount = 0;
  StringGrid1->setRowCount(1);
  for (int column = 0; column < 3; ++column) StringGrid1->setItem(0, column, new QTableWidgetItem);
  // The moves before belong to another position: nothing of them is taken back or replayed.
  GameStart = records::EnginePosition();
  Seat->Forget();
  GameMoves.clear();
  RedoGroups.clear();
  Looking = false;
  OpenedKeptLine.clear();  // a kept game opened now is told so after this
  UpdateUndoRedo();
}

void TKavrin::RemoveLastMoveFromList() {
  if (HalfMoveCount <= 0) return;
  const int column = HalfMoveCount % 2 == 1 ? 1 : 2;
  const int row = (HalfMoveCount - 1) / 2;
  --HalfMoveCount;
  if (column == 1 && row > 0) {
    StringGrid1->setRowCount(row);
    StringGrid1->setCurrentCell(row - 1, 2);
  } else {
    StringGrid1->setItem(row, column, new QTableWidgetItem);
    if (HalfMoveCount > 0) StringGrid1->setCurrentCell(row, 1);
  }
}

size_t TKavrin::UndoLength() const {
  if (GameMode == ModeDemo || Board->SetupMode()) return 0;
  const size_t count = GameMoves.size();
  if (GameMode != ModeKavrinBlack && GameMode != ModeKavrinWhite) return count > 0 ? 1 : 0;
  // Back to where the person chose a move: the engine's answer goes too.
  const uint8_t person = GameMode == ModeKavrinBlack ? QUILLON_WHITE : QUILLON_BLACK;
  for (size_t length = 1; length <= count; ++length)
    if (GameMoves[count - length].mover == person) return length;
  return 0;
}

void TKavrin::UpdateUndoRedo() {
  if (!Undo1 || Board->SetupMode()) return;  // setup mode gives the items back on leaving
  Undo1->setEnabled(UndoLength() > 0);
  Redo1->setEnabled(!RedoGroups.empty() && GameMode != ModeDemo);
  GoToStart1->setEnabled(Undo1->isEnabled());
  GoToEnd1->setEnabled(Redo1->isEnabled());
  StepBack1->setEnabled(Undo1->isEnabled());
  StepForward1->setEnabled(Redo1->isEnabled());
}

void TKavrin::Undo1Click() {
  const size_t length = UndoLength();
  if (length == 0) return;
  StopThinking();
  HaveFoundMove = false;
  RedoGroups.emplace_back(GameMoves.end() - static_cast<std::ptrdiff_t>(length), GameMoves.end());
  for (size_t taken = 0; taken < length; ++taken) {
    GameMoves.pop_back();
    RemoveLastMoveFromList();
  }
  ReplayGameMoves();
  ShowTakenBackPosition();
}

void TKavrin::Redo1Click() {
  if (RedoGroups.empty() || GameMode == ModeDemo || Board->SetupMode()) return;
  StopThinking();
  HaveFoundMove = false;
  const std::vector<PlayedMove> group = std::move(RedoGroups.back());
  RedoGroups.pop_back();
  for (const PlayedMove &played : group) {
    // The engine re-bases its history on the position shown and plays the move
    // there, so the book and the repetition count see the game as replayed.
    const uint8_t mover = GetPlayer();
    if (SubmitMove(&played.move) != QUILLON_OK || GetPlayer() == mover) {
      RedoGroups.clear();  // the engine sees another position: what is left cannot be replayed
      break;
    }
    AddMoveToList(played.move, true);
  }
  if (RedoGroups.empty()) Looking = false;
  ShowTakenBackPosition();
}

void TKavrin::ReplayGameMoves() {
  // The engine's own history holds its last 123 moves only, too few to take
  // a long game back move by move; from the start the position, the book and
  // the repetition count are the game's whatever its length.
  pgn::setUpPosition(GameStart);
  for (const PlayedMove &played : GameMoves) SubmitMove(&played.move);
  if (Config.TimeControlKind == MaxDepth) SetMaxDepth(Config.MaxDepthPlies);
}

void TKavrin::WalkTo(size_t halfMoves) {
  if (GameMode == ModeDemo || Board->SetupMode()) return;
  if (halfMoves == GameMoves.size() || (halfMoves > GameMoves.size() && RedoGroups.empty())) return;
  // Looking through the game: the engine waits for the person's move or
  // Space, until the walk comes back to the end of the game.
  StopThinking();
  HaveFoundMove = false;
  // Back: each half-move its own Redo, so that Redo steps forward one at a time.
  if (GameMoves.size() > halfMoves) {
    while (GameMoves.size() > halfMoves) {
      RedoGroups.push_back({GameMoves.back()});
      GameMoves.pop_back();
      RemoveLastMoveFromList();
    }
    ReplayGameMoves();
  }
  // Forward: the moves taken back, as Redo plays them.
  while (GameMoves.size() < halfMoves && !RedoGroups.empty()) {
    const std::vector<PlayedMove> group = std::move(RedoGroups.back());
    RedoGroups.pop_back();
    bool replayed = true;
    for (const PlayedMove &played : group) {
      const uint8_t mover = GetPlayer();
      if (SubmitMove(&played.move) != QUILLON_OK || GetPlayer() == mover) {
        replayed = false;
        break;
      }
      AddMoveToList(played.move, true);
    }
    if (!replayed) RedoGroups.clear();  // the engine sees another position: what is left cannot be replayed
  }
  Looking = !RedoGroups.empty();
  ShowTakenBackPosition(false);
}

void TKavrin::ShowTakenBackPosition(bool startClock) {
  // The words of the search and of a finished game belong to another position.
  LNodes->clear();
  LHint->clear();
  LValue->clear();
  CurLabel->clear();
  LastShownValue = 12000;
  Seat->Forget();
  // The clocks keep their times; the turn starts one again.
  Clocks[0].Stop();
  Clocks[1].Stop();
  for (int side = 0; side < 2; ++side) ClockLabels[side]->setText(ClockText(Clocks[side].GetCurTicks()));
  Board->ReloadPosition();
  Board->SetEnabled(true);
  ShowGameStatus();
  TurnSide = GetPlayer();
  UpdateUndoRedo();
  NextTurn(startClock);
}

void TKavrin::ShowSideToMove() {
  const uint8_t toMove = GetPlayer();
  W_ind->setVisible(toMove == 0);
  B_ind->setVisible(toMove == 1);
}

void TKavrin::NewGame1Click() {
  StopThinking();
  KeepGameText(KeptGameText());
  NewGame();
  ResetGame();
}

void TKavrin::Forcemove1Click() {
  if (Deadline != 0) {
    Deadline = platform::TickCount();  // the next idle pass stops it, and the move is played
    if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance()) dispatcher->wakeUp();
    return;
  }
  // A finished game neither thinks nor runs a clock.
  if (GameOver || Board->SetupMode()) return;
  Looking = false;
  // The search ended by itself (a book move, a mate found): its move is played now.
  if (HaveFoundMove) {
    PlayFoundMove();
    return;
  }
  Clocks[TurnSide].Start();
  StartEngineThread(NoDeadline);
}

void TKavrin::PlayFoundMove() {
  HaveFoundMove = false;
  if (Seat->External()) {
    // The built-in engine did not search: the program's move goes in as a person's would.
    const uint8_t mover = GetPlayer();
    if (SubmitMove(&FoundMove) != QUILLON_OK || GetPlayer() == mover) return;
    Seat->MovePlayed();
    ComputerMoved();
    return;
  }
  // Nothing was played or searched since, so the engine's best move is this one;
  // should the engine keep no best move at this point, the window submits it.
  ForceMove();
  if (GetPlayer() == TurnSide) SubmitMove(&FoundMove);
  if (GetPlayer() == TurnSide) return;
  ComputerMoved();
}

void TKavrin::EngineMoved(const QString &move) {
  if (Deadline == 0) return;
  const bool keep = Deadline == NoDeadline;
  Deadline = 0;
  MoveRecord record{};
  const bool legal = TEngineSeat::LegalRecord(move, record);
  if (keep) {
    // As after a search without deadline that ended by itself: Space plays it.
    HaveFoundMove = legal;
    FoundMove = record;
    return;
  }
  const uint8_t mover = GetPlayer();
  if (!legal || SubmitMove(&record) != QUILLON_OK || GetPlayer() == mover) return;
  Seat->MovePlayed();
  ComputerMoved();
}

void TKavrin::EngineFailed(const QString &message) {
  // Nothing of the game was touched: the built-in engine takes the program's
  // place and goes on from the position as it stands.
  const bool searched = Deadline != 0;
  Deadline = 0;
  HaveFoundMove = false;
  platform::ShowMessageBox(message, "Kavrin", platform::MessageButtons::Ok, platform::MessageIcon::Warning);
  if (searched) ResumeTurn();
}

void TKavrin::Engine1Click() {
  engines::EngineDlg dialog(Seat->Choice(), this);
  dialog.setObjectName("EngineDlg");
  if (dialog.exec() != QDialog::Accepted) return;
  const engines::EngineChoice choice = dialog.choice();
  if (!engines::SaveEngineChoice(choice))
    platform::ShowMessageBox("The engine choice could not be saved.", "Kavrin", platform::MessageButtons::Ok,
                             platform::MessageIcon::Warning);
  const engines::EngineEntry entry = dialog.chosenEntry();
  const bool wasExternal = Seat->External();
  StopThinking();
  HaveFoundMove = false;
  Seat->SetChoice(choice, entry);
  // The built-in engine's last score is its own: a program taking over must
  // not inherit its mate announcement or resignation offer. Taking the last
  // move back and playing it again clears it and keeps the game as it is.
  if (Seat->External() && !wasExternal && !GameMoves.empty()) {
    RetractMove();
    SubmitMove(&GameMoves.back().move);
  }
  Seat->Forget();
  ResumeTurn();
}

void TKavrin::Reversed1Click() {
  Config.BoardReversed = Config.BoardReversed ? 0 : 1;
  Reversed1->setChecked(Config.BoardReversed != 0);
  Frame->update();
  Board->update();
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
  RunTimeControlsDialog(this, Deadline, LLimit);
  WakeForDeadline();  // a timed control may have ended a search without deadline
  if (Deadline != 0 && Deadline != NoDeadline) AppIdle();
}

void TKavrin::About1Click() {
  TAboutBox box(this);
  box.exec();
  Board->update();
}

void TKavrin::HelpIndex1Click() { platform::ShowHelp(Board->SetupMode() ? HelpSetup : HelpContents); }

// Setup mode

void TKavrin::StartSetup() {
  // 1.
  const bool entering = !Board->SetupMode();
  // The panel going away goes first, as with the menu bars below: both shown
  // for a moment would make the window grow.
  (entering ? InfoPanel : SetupPanel)->hide();
  (entering ? SetupPanel : InfoPanel)->show();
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
    // 2.
    StopThinking();
    Clocks[TurnSide].Stop();
    Board->SetEnabled(true);
    // The words of the game belong to the position being replaced; a setup
    // left unchanged gives them back.
    SavedStatusTexts = {LHint->text(), CheckL->text()};
    LHint->clear();
    CheckL->clear();
    SavedCaption = windowTitle().left(255);
    setWindowTitle("Kavrin - Setup");
  } else {
    // 3. Edits that were not accepted are discarded.
    setWindowTitle(SavedCaption);
    Board->ReloadPosition();
    // The side to move may be another one now; the mode change below judges
    // whose turn it was by it.
    TurnSide = GetPlayer();
    SetGameMode(ModeTwoPlayers);
    // A resignation stands until the position changes; the status would no
    // longer tell it.
    if (GameOver && LastStatus == 4) {
      LHint->setText(SavedStatusTexts.value(0));
      CheckL->setText(SavedStatusTexts.value(1));
      ShowSideToMove();
    } else
      ShowGameStatus();
  }
}

void TKavrin::OKWhitetomove1Click(int tag) {
  const uint8_t side = tag == 1 ? QUILLON_WHITE : QUILLON_BLACK;
  // The game replaced is kept; its record is made while the engine still has it.
  const QByteArray kept = KeptGameText();
  const uint8_t result = Board->ApplySetupPosition(side);
  if (result == QUILLON_OK) {
    // Another position: the moves of the game before are no longer its moves.
    KeepGameText(kept);
    ClearMoveList();
    HaveFoundMove = false;
    GameOver = false;
    StartSetup();
  } else if (result == 10 || result == 11) {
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
  QWidget *clicked = nullptr;
  for (QWidget *box : SetupPanel->findChildren<QWidget *>())
    if (box->property("tag").toInt() == tag) clicked = box;
  if (SelectedPieceBox) SelectedPieceBox->update();
  SelectedPieceBox = clicked;
  if (clicked) clicked->update();
}

void TKavrin::Button1Click() {
  // The caption names the colour the next click selects.
  const bool white = Board->SetupColour() == QUILLON_WHITE;
  Board->SetSetupPiece(Board->SetupPiece(), white ? QUILLON_BLACK : QUILLON_WHITE);
  Button1->setText(white ? "White" : "Black");
  SetupPanel->update();
  for (QWidget *box : SetupPanel->findChildren<QWidget *>()) box->update();
}

void TKavrin::SpeedButton2Click() {
  // The chooser only shows the pieces here; what is chosen changes nothing.
  TPromote chooser(this);
  chooser.exec();
}

void TKavrin::Exit1Click() { close(); }

void TKavrin::FitMoveColumns() {
  StringGrid1->setColumnWidth(0, 25);
  const int half = std::max((StringGrid1->width() - 50) / 2, 1);
  StringGrid1->setColumnWidth(1, half);
  StringGrid1->setColumnWidth(2, half);
}

bool TKavrin::eventFilter(QObject *watched, QEvent *event) {
  if (watched == StringGrid1 && event->type() == QEvent::Resize) FitMoveColumns();
  return QMainWindow::eventFilter(watched, event);
}

void TKavrin::FormResize() {
  const int size = Board->BoardPixelSize();
  Board->setGeometry((Frame->width() - size) / 2, (Frame->height() - size) / 2, size, size);
  UpdateMinimumSize();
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
  FormClose();
  event->accept();
}

void TKavrin::FormClose() {
  // A search must not outlive the window that owns its game.
  StopThinking();
  KeepGameText(KeptGameText());
  SaveConfig();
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
  if (SaveDialog1->exec() != QDialog::Accepted || SaveDialog1->selectedFiles().isEmpty()) return;
  QString path = SaveDialog1->selectedFiles().first();
  // A name typed without a suffix gets the dialog's, however the dialog was answered.
  if (QFileInfo(path).suffix().isEmpty()) path += ".pgn";
  SetShortStringText(Config.LastGameFolder, QString::fromUtf8(GameFolderOf(QFile::encodeName(path).toStdString())));
  QString error;
  if (!records::SaveWhole(path, GamePgnText(), error))
    platform::ShowMessageBox(error, "Kavrin", platform::MessageButtons::Ok, platform::MessageIcon::Error);
}

QByteArray TKavrin::GamePgnText() {
  // The SAN comes from a replay in the engine, which no search may overlap.
  const bool searched = ThreadFinished == 0 || Deadline != 0;
  StopThinking();
  const QByteArray text = records::GamePgn(GameRecord(GameMoves));
  // The replay began a new game in the engine, with its settings.
  if (Config.TimeControlKind == MaxDepth) SetMaxDepth(Config.MaxDepthPlies);
  Board->ReloadPosition();
  if (searched) ResumeTurn();
  return text;
}

records::GameToSave TKavrin::GameRecord(const std::vector<PlayedMove> &moves) const {
  records::GameToSave game;
  game.start = GameStart;
  for (const PlayedMove &played : moves) game.moves.push_back(played.move);
  const QString person = records::PersonName();
  const bool engineWhite = GameMode == ModeKavrinWhite || GameMode == ModeDemo;
  const bool engineBlack = GameMode == ModeKavrinBlack || GameMode == ModeDemo;
  game.white = engineWhite ? Seat->Name() : person;
  game.black = engineBlack ? Seat->Name() : person;
  if (GameOver && LastStatus == 4)  // the side to move resigned
    game.result = GetPlayer() == QUILLON_WHITE ? QStringLiteral("0-1") : QStringLiteral("1-0");
  else if (GameOver)
    game.result = QString::fromStdString(pgn::resultOfStatus(LastStatus, GetPlayer()));
  game.timeControl = records::TimeControlTag(Config);
  return game;
}

QByteArray TKavrin::KeptGameText() {
  // The whole line: moves taken back (a walk back through the game) count too.
  std::vector<PlayedMove> line = GameMoves;
  for (auto group = RedoGroups.rbegin(); group != RedoGroups.rend(); ++group)
    line.insert(line.end(), group->begin(), group->end());
  if (line.empty()) return {};
  records::GameToSave game = GameRecord(line);
  const auto sameMove = [](const MoveRecord &a, const MoveRecord &b) { return std::memcmp(&a, &b, sizeof a) == 0; };
  if (GameStart == OpenedKeptStart &&
      std::equal(game.moves.begin(), game.moves.end(), OpenedKeptLine.begin(), OpenedKeptLine.end(), sameMove))
    return {};
  if (!RedoGroups.empty()) {
    // The result is that of the line's end, not of the position shown.
    pgn::sanOfGame(GameStart, game.moves);
    int32_t mateIn = 0;
    game.result = QString::fromStdString(pgn::resultOfStatus(GetChessStatus(&mateIn), GetPlayer()));
  }
  const QByteArray text = records::GamePgn(game);
  if (!RedoGroups.empty()) {
    // Back to the position shown, where the taken-back moves wait for Redo.
    std::vector<MoveRecord> shown;
    for (const PlayedMove &played : GameMoves) shown.push_back(played.move);
    pgn::sanOfGame(GameStart, shown);
  }
  // The replay began a new game in the engine, with its settings.
  if (Config.TimeControlKind == MaxDepth) SetMaxDepth(Config.MaxDepthPlies);
  return text;
}

void TKavrin::KeepGameText(const QByteArray &text) {
  if (text.isEmpty()) return;
  QString error;
  if (records::KeepGame(text, error).isEmpty())
    platform::ShowMessageBox("The game could not be kept: " + error, "Kavrin", platform::MessageButtons::Ok,
                             platform::MessageIcon::Warning);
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
      if (!opened) return;
      OpenedKeptStart = GameStart;
      OpenedKeptLine.clear();
      for (const PlayedMove &played : GameMoves) OpenedKeptLine.push_back(played.move);
    });
  }
}

void TKavrin::CopyGame1Click() { QGuiApplication::clipboard()->setText(QString::fromUtf8(GamePgnText())); }

void TKavrin::CopyPosition1Click() {
  // From the game's start through its moves, so that the rights lost and the
  // en-passant square are the game's, not only what the board shows.
  pgn::Position position = GameStart;
  for (const PlayedMove &played : GameMoves) position = pgn::positionAfter(position, played.move);
  QGuiApplication::clipboard()->setText(QString::fromStdString(pgn::writeFen(position)));
}

bool TKavrin::LoadGameFile(const QString &path) {
  pgn::GameText text;
  if (!records::ReadTextGame(path, text)) return LoadOldGameFile(path);
  SetShortStringText(Config.LastGameFolder, QString::fromUtf8(GameFolderOf(QFile::encodeName(path).toStdString())));
  return OpenGameText(text, QFileInfo(path).fileName());
}

void TKavrin::Paste1Click() {
  const QString clipboard = QGuiApplication::clipboard()->text();
  if (clipboard.trimmed().isEmpty()) {
    platform::ShowMessageBox("The clipboard holds no text to open as a game.", "Kavrin", platform::MessageButtons::Ok,
                             platform::MessageIcon::Warning);
    return;
  }
  OpenGameText(pgn::readGameText(clipboard.toStdString()), QString());
}

bool TKavrin::OpenGameText(const pgn::GameText &text, const QString &name) {
  const QString where = name.isEmpty() ? QString() : name + ": ";
  const auto say = [&](const QString &message) {
    platform::ShowMessageBox(where + message, "Kavrin", platform::MessageButtons::Ok, platform::MessageIcon::Warning);
  };
  // Everything that can be known without the engine first: a text without a
  // game, or a chooser cancelled, leaves the game as it is, search included.
  if (text.kind == pgn::GameText::Kind::None) {
    say(QString::fromStdString(text.error));
    return false;
  }
  size_t index = 0;
  if (text.kind == pgn::GameText::Kind::Pgn && text.games.size() > 1) {
    const int chosen = ChooseGame(this, text.games);
    if (chosen < 0) return false;
    index = static_cast<size_t>(chosen);
  }
  StopThinking();
  const QByteArray kept = KeptGameText();
  const records::LoadedGame game = records::LoadGameText(text, index);
  if (!game.accepted) {
    say(game.message);
    Board->ReloadPosition();
    ResumeTurn();
    return false;
  }
  KeepGameText(kept);
  // The engine stands at the game's start; each move is listed as it is played.
  ClearMoveList();
  for (size_t i = 0; i < game.moves.size(); ++i) {
    const uint8_t mover = GetPlayer();
    if (SubmitMove(&game.moves[i]) != QUILLON_OK || GetPlayer() == mover) break;
    MoveRecord made{};
    GetLastMove(&made);
    AddMoveToList(made, i + 1 == game.moves.size());
  }
  GameStart = game.start;
  TurnSide = GetPlayer();
  // Two people, and the game as read stays listed.
  Board->SetEnabled(true);
  SetGameMode(ModeTwoPlayers);
  ResetGame(true);
  if (!name.isEmpty()) {
    if (OpenDialog1) OpenDialog1->selectFile(name);
    setWindowTitle("Kavrin - " + name);
  }
  if (!game.message.isEmpty()) say(game.message);
  return true;
}

bool TKavrin::LoadOldGameFile(const QString &path) {
  // 2.
  const std::string local = QFile::encodeName(path).toStdString();
  SetShortStringText(Config.LastGameFolder, QString::fromUtf8(GameFolderOf(local)));
  // 3-4. The whole file is read before the game is touched: a file that cannot
  // be read leaves the current game as it is, its turn and search included.
  GameFileContent content;
  std::string error;
  if (!ReadGameFile(local, content, error)) {
    platform::ShowMessageBox(QString::fromUtf8(error), "Kavrin", platform::MessageButtons::Ok,
                             platform::MessageIcon::Error);
    return false;
  }
  // 1.
  StopThinking();
  const QByteArray kept = KeptGameText();
  // A game file none of whose moves the engine takes holds no game: it is
  // tried first, and the game on the board stays when nothing of it plays.
  if (content.Kind == GameFileKind::Game) {
    const GameFileLoad trial = ApplyGameFile(content, {});
    if (trial.MovesPlayed == 0) {
      ReplayGameMoves();
      Board->ReloadPosition();
      ResumeTurn();
      const QString name = QString::fromUtf8(content.Name);
      const QString why = trial.Messages.empty() ? QStringLiteral("\"%1\" holds no moves.").arg(name)
                                                 : QString::fromUtf8(trial.Messages.front().Text);
      platform::ShowMessageBox(why, "Kavrin", platform::MessageButtons::Ok, platform::MessageIcon::Warning);
      return false;
    }
  }
  KeepGameText(kept);
  // 5-7. Into the engine, each move listed as it is played.
  ClearMoveList();
  const GameFileLoad load =
      ApplyGameFile(content, [this](const MoveRecord &move, bool scroll) { AddMoveToList(move, scroll); });
  TurnSide = load.SideToMove;
  // A position the engine refused leaves it at the initial position.
  GameStart = content.Kind == GameFileKind::Game || load.BoardResult != QUILLON_OK
                  ? pgn::initialPosition()
                  : records::PositionOfBoard(content.Board.data(), content.Side);
  // 8. Two people, and the game as read stays listed.
  Board->SetEnabled(true);
  SetGameMode(ModeTwoPlayers);
  ResetGame(true);
  // 9.
  const QString name = QFileInfo(path).fileName();
  if (OpenDialog1) OpenDialog1->selectFile(name);
  setWindowTitle("Kavrin - " + name);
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
  StopThinking();
  const QByteArray kept = KeptGameText();
  if (TestSuite.SetParsedPosition() != QUILLON_OK) {
    ResumeTurn();  // the engine kept its position, and the turn goes on
    return;
  }
  KeepGameText(kept);
  // A new position: its own move list, its side to move, and read-outs of its
  // own (emptied before the status words are written).
  HaveFoundMove = false;
  ClearMoveList();
  TurnSide = GetPlayer();
  Board->ReloadPosition();
  UpdateReadouts(true);
  ShowGameStatus();
  LLimit->setText(QString::fromStdString(TestSuite.TestId));
  // No clock runs until the first turn change of the new position.
  Clocks[0].Stop();
  Clocks[1].Stop();
  if (clearClock) Clocks[TurnSide].Clear();
  Board->SetEnabled(true);
  ResumeTurn();
}

void TKavrin::TimerProc() {
  UpdateReadouts(false);
  // A timer message is followed by an idle pass, at least four a second.
  AppIdle();
}

// Move list and read-outs

void TKavrin::AddMoveToList(const MoveRecord &move, bool scroll) {
  // 1-3.
  ++HalfMoveCount;
  QString text = MoveText(move, 12);
  int32_t mateIn = 0;
  const uint8_t status = GetChessStatus(&mateIn);
  if (status == 1) text += '+';
  if (status == 2) text += '#';
  // 4.
  const int column = HalfMoveCount % 2 == 1 ? 1 : 2;
  const int row = (HalfMoveCount - 1) / 2;
  if (row >= StringGrid1->rowCount()) StringGrid1->setRowCount(row + 1);
  StringGrid1->setItem(row, column, new QTableWidgetItem(text));
  if (column == 1) StringGrid1->setItem(row, 2, new QTableWidgetItem);
  StringGrid1->setItem(row, 0, new QTableWidgetItem);
  // The mover is the side not to move now: the move has been made.
  GameMoves.push_back({move, static_cast<uint8_t>(GetPlayer() ^ 1)});
  UpdateUndoRedo();
  // 5. The newest move stands in the last visible row.
  if (scroll) {
    if ((HalfMoveCount + 1) / 2 > StringGrid1->rowCount()) StringGrid1->setRowCount((HalfMoveCount + 1) / 2);
    StringGrid1->setCurrentCell(row, column);
    if (row >= 7) {
      // The grid lays new rows out only later; the top row needs them now.
      StringGrid1->doItemsLayout();
      StringGrid1->verticalScrollBar()->setValue(row - 7);
    }
  }
}

void TKavrin::ShowGameStatus() {
  // 1-2.
  int32_t mateIn = 0;
  LastStatus = GetChessStatus(&mateIn);
  if (Seat->External()) Seat->AdjustStatus(LastStatus, mateIn);
  QString checkText;
  QString overText;
  bool over = true;
  const uint8_t toMove = GetPlayer();
  // 3.
  switch (LastStatus) {
    case 2:
      overText = "Checkmate!" + SideNames[toMove ^ 1] + "wins.";
      break;
    case 3:
      overText = "Stalemate.";
      break;
    case 4: {
      bool accepted = ResignUnrefused && GameMode == ModeDemo;
      if (!accepted)
        accepted = platform::ShowMessageBox("Program wants to resign. Will you accept it?", "Kavrin gives up.",
                                            platform::MessageButtons::YesNo,
                                            platform::MessageIcon::Question) == platform::MessageResult::Yes;
      if (accepted) {
        overText = SideNames[toMove ^ 1] + "resigns." + SideNames[toMove] + "wins.";
      } else {
        ResignUnrefused = false;
        LastStatus = 0;
        over = false;
      }
      break;
    }
    case 5:
      checkText = " Mate in " + QString::number(mateIn);
      over = false;
      break;
    case 6:
      overText = "Tie: 50 moves without advance.";
      break;
    case 7:
      overText = "Tie: Same position repeated 3rd time.";
      break;
    case 8:
      overText = "Tie: Not enough material to mate.";
      break;
    default:
      over = false;
      break;
  }
  // 4.
  if (LastStatus == 1) {
    checkText = "Check!";
    if (mateIn > 0) checkText += " Mate in " + QString::number(mateIn);
    over = false;
  }
  // 5.
  if (over) {
    checkText = "Game Over.";
    LHint->setText(overText);
    // TurnSide's clock was running; no clock runs on after the game.
    Clocks[0].Stop();
    Clocks[1].Stop();
  }
  // 6-7.
  CheckL->setText(checkText);
  GameOver = over;
  ShowSideToMove();
}

void TKavrin::UpdateReadouts(bool reset) {
  if (reset) {
    LNodes->clear();
    LHint->clear();
    LValue->clear();
    CurLabel->clear();
    LWTime->setText("0:00");
    LBTime->setText("0:00");
    return;
  }
  // 1. The clock of the side to move.
  const bool searching = ThreadFinished == 0;
  const uint8_t side = searching ? TurnSide : GetPlayer();
  ClockLabels[side]->setText(ClockText(Clocks[side].GetCurTicks()));
  // 2-3.
  if (Seat->External()) {
    // The program's info, in the same texts.
    if (GameOver) return;
    const int32_t engineNodes = Seat->Nodes();
    LHint->setText(Seat->LineText(200));
    const QString current = Seat->CurrentText();
    if (!current.isEmpty()) CurLabel->setText(current);
    if (Seat->HasValue() && Seat->Value() != LastShownValue) {
      LastShownValue = Seat->Value();
      LValue->setText(ValueText(LastShownValue, engineNodes));
    }
    LNodes->setText(NodesText(engineNodes, Deadline != 0));
    return;
  }
  const int32_t nodes = GetNodes();
  if (GameOver) return;
  // 4. The best line, as much of it as fits 200 characters.
  MoveRecord line[34] = {};
  int32_t value = 0;
  QString text;
  if (GetMainLine(&value, line, 33) == QUILLON_OK && line[0].piece != 0) {
    for (int i = 0; i < 33 && line[i].piece != 0; ++i) {
      const QString move = MoveText(line[i], 10) + ' ';
      if (text.size() + move.size() > 200) break;
      text += move;
    }
  }
  LHint->setText(text);
  // 5. The root move being searched, with the depth: "5:Nf3".
  char current[32] = {};
  int16_t depth = 0;
  GetCurrentMove(current, 30, &depth);
  if (depth > 0) CurLabel->setText(QString::number(depth) + ':' + QString::fromLatin1(current));
  // 6.
  if (value != LastShownValue || nodes < 0) {
    LastShownValue = value;
    LValue->setText(ValueText(value, nodes));
  }
  // 7.
  LNodes->setText(NodesText(nodes, Deadline != 0));
}
