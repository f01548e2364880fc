#pragma once

// The main form and the game control: the board, the move list, the clocks
// and read-outs, the menus and tool bar, the five game modes and the engine
// thread. The rules and the search live in the engine; this window reaches
// them only through the library's exports.

#include <QMainWindow>
#include <QString>
#include <atomic>
#include <cstdint>
#include <vector>

#include "ChessTimer.h"
#include "Fen.h"
#include "GameRecords.h"
#include "Pgn.h"
#include "TestSuite.h"
#include "quillon.h"

class QAction;
class QFileDialog;
class QActionGroup;
class QFrame;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
class QTableWidget;
class QTimer;
class QToolButton;
class TBoardFrame;
class TEngineSeat;
class TPaBoard;

enum GameModes : uint8_t {
  ModeKavrinBlack = 1,
  ModeKavrinWhite = 2,
  ModeDemo = 3,
  ModeTwoPlayers = 4,
  ModeAnalysis = 5,
};

// 1 while no engine thread runs; 0 from the start of a search thread until it
// has returned from Think.
extern std::atomic<uint8_t> ThreadFinished;
// Search threads inside Think right now, and the most there ever were at once:
// the engine's search is not re-entrant, so the window never lets it pass 1.
extern std::atomic<int> SearchThreadsRunning;
extern std::atomic<int> SearchThreadsPeak;

// The read-out texts of the status bar.
// The evaluation: "Mate_n", two decimals of a pawn, "==" for a level score,
// "book" for a book move (nodes negative).
QString ValueText(int32_t value, int32_t nodes);
// The node count: exact after a search, rounded down to thousands during one.
QString NodesText(int32_t nodes, bool searching);

class TKavrin : public QMainWindow {
  Q_OBJECT

 public:
  explicit TKavrin(QWidget *parent = nullptr);
  ~TKavrin() override;

  // The board panel calls this when the user has completed a legal move.
  void AcceptHuman(const MoveRecord &move);
  void SetGameMode(uint8_t mode);
  void AppIdle();
  void TimerProc();
  void NewGame1Click();
  void Forcemove1Click();
  void Reversed1Click();
  void Toolbar1Click();
  void Look1Click();
  void About1Click();
  void HelpIndex1Click();
  void Exit1Click();
  void SpeedButton2Click();

  // Move list and read-outs.
  void Open1Click();
  // Game → Save As: the game as PGN in a file the person names.
  void SaveAs1Click();
  // The game's PGN text; stops a search for the replay that gives the SAN
  // and lets the turn go on after it.
  QByteArray GamePgnText();
  // Game → Copy game and Copy position: the game's PGN and the position's FEN
  // on the clipboard.
  void CopyGame1Click();
  void CopyPosition1Click();
  // A game file by its content: FEN or PGN text (several games: a chooser),
  // else the old binary reader.
  // True when a game was opened; false keeps the current one (and says why).
  bool LoadGameFile(const QString &path);
  // Game → Paste: FEN or PGN text from the clipboard, opened as a file would be.
  void Paste1Click();
  // The first command-line argument names a game file to open.
  void OpenCommandLineFile(const QStringList &arguments);
  void Timelimits1Click();
  void SpeedButton5Click();
  void SpeedButton7Click();
  void SpeedButton8Click();
  void ShowParsedPosition(bool clearClock);

  // Setup mode.
  void StartSetup();
  void OKWhitetomove1Click(int tag);
  void Clearboard1Click();
  void Flipcolors1Click(int tag);
  void PaintBoxClick(int tag);
  void Button1Click();

  void AddMoveToList(const MoveRecord &move, bool scroll);
  void ShowGameStatus();
  void UpdateReadouts(bool reset);
  // After a game file, the moves read stay listed.
  void ResetGame(bool keepMoveList = false);
  void StopThinking();
  // Move → Undo and Redo: back to the last position the person chose a move
  // in, and forward again one Undo's worth at a time.
  void Undo1Click();
  void Redo1Click();
  // Players → Engine: which engine plays and analyses.
  void Engine1Click();
  // Walking through the game: the position after `halfMoves` of the game's
  // moves, taken back or replayed one half-move at a time (the moves after
  // it wait for Redo); the move list's clicks, Home and End.
  void WalkTo(size_t halfMoves);

  uint8_t GameMode = ModeTwoPlayers;
  uint8_t TurnSide = 0;
  bool GameOver = false;
  bool ResignUnrefused = true;
  uint8_t LastStatus = 0;
  int64_t Deadline = 0;
  TChessTimer Clocks[2];
  int32_t HalfMoveCount = 0;
  int32_t LastShownValue = 12000;
  int SearchesStarted = 0;  // engine threads started, for tests
  // The move a search without deadline (Think, analysis) found for the
  // position on the board when it ended by itself; Space plays it.
  bool HaveFoundMove = false;
  MoveRecord FoundMove{};
  // The person walked back through the game: the engine does not move from
  // the position shown until the person moves or presses Space.
  bool Looking = false;

  // The moves of the game since its position was set, each with its mover,
  // in step with the move list; the moves taken back wait for Redo, one
  // group per Undo, the newest group last.
  struct PlayedMove {
    MoveRecord move{};
    uint8_t mover = 0;
  };
  std::vector<PlayedMove> GameMoves;
  std::vector<std::vector<PlayedMove>> RedoGroups;
  // The position the listed moves start from.
  pgn::Position GameStart = pgn::initialPosition();

  TPaBoard *Board = nullptr;
  TBoardFrame *Frame = nullptr;
  // The engine that thinks: the built-in one or a UCI program.
  TEngineSeat *Seat = nullptr;

 protected:
  void closeEvent(QCloseEvent *event) override;
  void showEvent(QShowEvent *event) override;
  void dragEnterEvent(QDragEnterEvent *event) override;
  void dropEvent(QDropEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  void FormCreate();
  void FormClose();
  void FormResize();
  void BuildMenus();
  void BuildToolBar(QFrame *panel);
  void BuildInfoPanel(QFrame *panel);
  void BuildStatusBar(QFrame *panel);
  void BuildSetupPanel(QFrame *panel);
  void BuildSetupMenu();
  void ChooseClick(QAction *item);
  bool IsComputerTurn() const;
  // `startClock` false: the position is only looked at, and no clock runs.
  void NextTurn(bool startClock = true);
  void ComputerMoved();
  // The one place a search starts: a running one is stopped first.
  void StartEngineThread(int64_t deadline);
  // After a position change that kept the game going: the turn starts again
  // when the engine is to move or analyses.
  void ResumeTurn();
  // The move list of a new position: empty, numbered from 1.
  void ClearMoveList();
  void ShowSideToMove();
  void PlayFoundMove();
  // The UCI program's answer, and its failure.
  void EngineMoved(const QString &move);
  void EngineFailed(const QString &message);
  // The half-moves one Undo takes back now; 0 when it has nothing to do.
  size_t UndoLength() const;
  void UpdateUndoRedo();
  void RemoveLastMoveFromList();
  // Puts the engine at the end of GameMoves, replayed from GameStart.
  void ReplayGameMoves();
  // After the board has gone back or forward: what is shown and whose turn
  // it is, from the engine's position; the clocks keep their times.
  void ShowTakenBackPosition(bool startClock = true);
  void FitMoveColumns();
  // Opening: the old ".chs" reader, and a FEN or PGN text read from a file
  // (`name` for the caption) or the clipboard ("").
  bool LoadOldGameFile(const QString &path);
  bool OpenGameText(const pgn::GameText &text, const QString &name);
  // The game so far for its record: start, moves, players, time control.
  records::GameToSave GameRecord(const std::vector<PlayedMove> &moves) const;
  // The PGN of the game being replaced, moves taken back included, or empty
  // when it has no moves (or is a kept game opened and left unchanged). No
  // search may be running; the engine stays at the position shown.
  QByteArray KeptGameText();
  // Writes what KeptGameText gave into the kept games; a failure is shown.
  void KeepGameText(const QByteArray &text);
  void FillRecentMenu();
  void MenuPopup();
  void UpdateMinimumSize();
  void WakeForDeadline();

  QLabel *LLimit = nullptr;
  QLabel *LNodes = nullptr;
  QLabel *CurLabel = nullptr;
  QLabel *LValue = nullptr;
  QLabel *LHint = nullptr;
  QLabel *CheckL = nullptr;
  QLabel *LWTime = nullptr;
  QLabel *LBTime = nullptr;
  QLabel *ClockLabels[2] = {};
  QLabel *WHand = nullptr;
  QLabel *Wrook = nullptr;
  QLabel *BHand = nullptr;
  QLabel *BRook = nullptr;
  QLabel *W_ind = nullptr;
  QLabel *B_ind = nullptr;
  QFrame *Panel2 = nullptr;
  QFrame *InfoPanel = nullptr;
  QFrame *SetupPanel = nullptr;
  QTableWidget *StringGrid1 = nullptr;
  QTimer *Timer1 = nullptr;
  QMenuBar *MainMenu1 = nullptr;
  QMenuBar *MainMenu2 = nullptr;
  QMenu *PopupMenu1 = nullptr;
  QActionGroup *PlayersGroup = nullptr;
  QActionGroup *PopupGroup = nullptr;
  QAction *Forcemove1 = nullptr;
  QAction *Reversed1 = nullptr;
  QAction *Toolbar1 = nullptr;
  QAction *Undo1 = nullptr;
  QAction *Redo1 = nullptr;
  QAction *GoToStart1 = nullptr;
  QAction *GoToEnd1 = nullptr;
  QAction *StepBack1 = nullptr;
  QAction *StepForward1 = nullptr;
  QMenu *RecentMenu = nullptr;
  // The line a search's move would replace, recorded as it started.
  QByteArray ReplacedLine;
  // A kept game as it was opened: replacing it unchanged keeps no copy of it.
  pgn::Position OpenedKeptStart;
  std::vector<MoveRecord> OpenedKeptLine;
  QAction *HelpKey = nullptr;  // F1, in both menus' modes
  QTimer *DeadlineTimer = nullptr;
  QFileDialog *OpenDialog1 = nullptr;
  QFileDialog *SaveDialog1 = nullptr;
  QPushButton *Button1 = nullptr;
  QWidget *SelectedPieceBox = nullptr;
  QString SavedCaption;
  QStringList SavedStatusTexts;  // the status bar's and the check line's words before setup
  QList<QAction *> PlayActions;  // the normal menu's commands, off while setting up
  TTestSuite TestSuite;
};

// The one main window of the program.
extern TKavrin *Kavrin;
