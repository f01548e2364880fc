#pragma once

// The main form: the board, the move list, the read-outs, the menus and tool
// bar, setup mode, and the files and clipboard games come from. The game
// itself, its turns, clocks and search, is the game control's; this window
// shows what it reports and passes on what the person asks for.

#include <QMainWindow>
#include <QString>
#include <cstdint>

#include "GameControl.h"
#include "Pgn.h"
#include "TestSuite.h"
#include "engines/QuillonEngine.h"
#include "quillon.h"

class QAction;
class QBoxLayout;
class QProgressBar;
class QPushButton;
class EvalGraph;
class QFileDialog;
class QActionGroup;
class QFrame;
class QLabel;
class QMenu;
class QMenuBar;
class QTimer;
class AnalysisPanel;
class MoveList;
class MoveTyping;
class Readouts;
class SetupPanel;
class TBoardFrame;
class TPaBoard;
class ValueBar;

class TKavrin : public QMainWindow {
  Q_OBJECT

 public:
  explicit TKavrin(QWidget *parent = nullptr);
  ~TKavrin() override;

  // The game played in this window.
  GameControl *Game() const { return m_game; }
  TPaBoard *Board = nullptr;
  TBoardFrame *Frame = nullptr;

  // The described handlers: each passes on to the game control or a view.
  void AcceptHuman(const MoveRecord &move);
  void SetGameMode(uint8_t mode);
  void TimerProc();
  void NewGame1Click();
  void Forcemove1Click();
  void Reversed1Click();
  void Resign1Click();
  void Toolbar1Click();
  void Look1Click();
  void About1Click();
  void HelpIndex1Click();
  void Exit1Click();
  void SpeedButton2Click();
  void Open1Click();
  void Timelimits1Click();
  void SpeedButton5Click();
  void SpeedButton7Click();
  void SpeedButton8Click();
  void ShowParsedPosition(bool clearClock);
  // Move → Undo and Redo.
  void Undo1Click();
  void Redo1Click();
  // Players → Engine: which engine plays and analyses.
  void Engine1Click();
  // Board → Analysis panel: opens or closes it; outside Analysis mode the
  // choice is kept.
  void AnalysisPanel1Click();
  // Game → Review game: asks the time per position and starts the review.
  void ReviewGame1Click();

  // Game → Save As: the game as PGN in a file the person names.
  void SaveAs1Click();
  // Game → Copy game and Copy position: the game's PGN and the position's FEN
  // on the clipboard.
  void CopyGame1Click();
  void CopyPosition1Click();
  // A game file by its content: FEN or PGN text (several games: a chooser),
  // else the old binary reader. True when a game was opened; false keeps the
  // current one (and says why).
  bool LoadGameFile(const QString &path);
  // Game → Paste: FEN or PGN text from the clipboard, opened as a file would be.
  void Paste1Click();
  // Game → Game information: the game's tags, the Seven Tag Roster to edit.
  void GameInformation1Click();
  // The first command-line argument names a game file to open.
  void OpenCommandLineFile(const QStringList &arguments);

  // Setup mode.
  void StartSetup();
  void OKWhitetomove1Click(int tag);
  void Clearboard1Click();
  void Flipcolors1Click(int tag);
  void PaintBoxClick(int tag);
  void Button1Click();

 protected:
  void closeEvent(QCloseEvent *event) override;
  void showEvent(QShowEvent *event) override;
  void dragEnterEvent(QDragEnterEvent *event) override;
  void dropEvent(QDropEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

 private:
  void FormCreate();
  // False: the game could not be kept, and the person keeps the window open.
  bool FormClose(bool mayStay);
  // Where and why the game could not be kept: Save As elsewhere or Discard
  // (true, the game may go) or Cancel (false, it stays).
  bool AskAboutUnkeptGame(const QByteArray &pgn, const QString &why);
  // Save As with `pgn` giving the text once a file is chosen; false when
  // nothing was saved.
  bool SaveGameAs(const std::function<QByteArray()> &pgn);
  // The end of a game: the dialog that says how it ended, unless turned off.
  void ShowGameEnd(const QString &why);
  // Board → Turn the board for Black, applied to the mode chosen.
  void TurnBoardForThePerson(uint8_t mode);
  void SaveOptionsOrSay();
  // The analysis panel and its bar beside the board, shown or not.
  void ShowAnalysisPanel(bool on);
  void FormResize();
  void BuildMenus();
  void BuildToolBar(QFrame *panel);
  void BuildSetupMenu();
  void ConnectGame();
  void ChooseClick(QAction *item);
  void UpdateUndoRedo();
  void MenuPopup();
  void UpdateMinimumSize();
  void FillRecentMenu();
  // Opening: the old ".chs" reader, and a FEN or PGN text read from a file
  // (`name` for the caption) or the clipboard ("").
  // `neitherUnlessGame`: a file not named as an old game file, which is
  // called neither kind of file when it yields no game.
  bool LoadOldGameFile(const QString &path, bool neitherUnlessGame);
  bool OpenGameText(const pgn::GameText &text, const QString &name);
  // After a file or the clipboard opened a game: the caption names it, or
  // its players when it has names of its own.
  void ShowOpenedName(const QString &name);
  // The players' names: in the pictures' tool tips, and in the caption when
  // the game has names of its own.
  void ShowGameNames();

  GameControl *m_game = nullptr;
  MoveList *m_moveList = nullptr;
  // Moves typed on the board, and the line under it that shows them.
  MoveTyping *m_typing = nullptr;
  QLabel *TypedLine = nullptr;
  QLabel *SquareValuesLegend = nullptr;
  Readouts *m_readouts = nullptr;
  SetupPanel *m_setupPanel = nullptr;
  AnalysisPanel *m_analysis = nullptr;
  // The review under the move list: its progress while it runs, its graph
  // and summary once done.
  void BuildReviewBox(QWidget *parent, QBoxLayout *layout);
  void ShowReview();
  void ShowReviewedPosition();
  QWidget *m_reviewRunning = nullptr;
  QProgressBar *m_reviewProgress = nullptr;
  QPushButton *m_reviewCancel = nullptr;
  EvalGraph *m_evalGraph = nullptr;
  QLabel *m_reviewSummary = nullptr;
  ValueBar *m_valueBar = nullptr;

  QLabel *LLimit = nullptr;
  QFrame *Panel2 = nullptr;
  QFrame *InfoPanel = nullptr;
  QTimer *Timer1 = nullptr;
  QMenuBar *MainMenu1 = nullptr;
  QMenuBar *MainMenu2 = nullptr;
  QMenu *PopupMenu1 = nullptr;
  QActionGroup *PlayersGroup = nullptr;
  QActionGroup *PopupGroup = nullptr;
  QAction *Forcemove1 = nullptr;
  QAction *Reversed1 = nullptr;
  QAction *TurnForBlack1 = nullptr;
  QAction *StandardNotation1 = nullptr;
  QAction *SquareValues1 = nullptr;
  QAction *AnalysisPanel1 = nullptr;
  QAction *Resign1 = nullptr;
  QAction *OfferDraw1 = nullptr;
  QAction *Toolbar1 = nullptr;
  QAction *Undo1 = nullptr;
  QAction *Redo1 = nullptr;
  QAction *GoToStart1 = nullptr;
  QAction *GoToEnd1 = nullptr;
  QAction *StepBack1 = nullptr;
  QAction *StepForward1 = nullptr;
  QMenu *RecentMenu = nullptr;
  QAction *HelpKey = nullptr;  // F1, in both menus' modes
  QFileDialog *OpenDialog1 = nullptr;
  QFileDialog *SaveDialog1 = nullptr;
  QString SavedCaption;
  QString NamesCaption;          // the caption ShowGameNames gave, "" when it gave none
  QList<QAction *> PlayActions;  // the normal menu's commands, off while setting up
  TTestSuite TestSuite;
};
