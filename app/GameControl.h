#pragma once

// The game as it is played: the mode, whose turn it is, the clocks, the search
// in flight, the game's start, its moves and the moves waiting for Redo, and
// the one way a game is replaced by another. No widgets: the window and its
// views listen to what changed and ask for what they show. The rules and the
// search stay in the engine, reached through its exports and the engine seat.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "ChessTimer.h"
#include "Fen.h"
#include "GameRecords.h"
#include "Reasons.h"
#include "Review.h"
#include "engines/EngineList.h"
#include "quillon.h"

class QTimer;
class TEngineSeat;

enum GameModes : uint8_t {
  ModeKavrinBlack = 1,
  ModeKavrinWhite = 2,
  ModeDemo = 3,
  ModeTwoPlayers = 4,
  ModeAnalysis = 5,
};

// The game status as GetChessStatus gives it.
enum GameStatus : uint8_t {
  StatusPlaying = 0,
  StatusCheck = 1,
  StatusCheckmate = 2,
  StatusStalemate = 3,
  StatusResigns = 4,
  StatusMateAnnounced = 5,
  StatusFiftyMoves = 6,
  StatusRepetition = 7,
  StatusNoMaterial = 8,
  // Clocks that count down: the side to move ran out of time, and loses, or
  // draws when the other side cannot mate.
  StatusLostOnTime = 9,
  StatusDrawnOnTime = 10,
  // Game → Resign and Offer draw.
  StatusPersonResigns = 11,
  StatusDrawAgreed = 12,
};

class GameControl : public QObject {
  Q_OBJECT

 public:
  // The search in flight: none, one that plays its move at the deadline (or
  // when it ends), or one without deadline whose move waits for Space.
  enum class Search { None, Timed, Untimed };

  struct PlayedMove {
    MoveRecord move{};
    uint8_t mover = 0;
    bool byEngine = false;  // the engine's move in the game, not a person's nor a file's
    // The mover's time left after the move, as the game's record gave it
    // (its [%clk] comment), in ms; -1 where it gave none.
    int64_t clockLeft = -1;
    // Made on this program's clocks, in a game being played: it earns the increment.
    bool playedHere = false;
  };

  // How a game replaces the one on the board, for what follows it.
  enum class Replacement {
    NewGame,       // Game → New Game: the engine's new game, the mode kept
    Opened,        // a file, the clipboard or a kept game: two people, the moves listed
    SetUp,         // a position accepted in setup mode
    TestPosition,  // a debug position
  };
  // What a replacement puts into the engine: the engine stands at `start`,
  // and `moves` are to be played from there. `tags` are the game's own (an
  // opened PGN game's; none for any other), replacing those of the game
  // before; `result` is its Result, which it keeps while it is played no
  // further ("" for none).
  struct GameSetUp {
    pgn::Position start;
    std::vector<MoveRecord> moves;
    std::vector<pgn::Tag> tags = {};
    QString result = {};
    // A review read with the game, one entry a position of `moves`; empty for none.
    std::vector<review::PositionReview> review = {};
    // The mover's time left after each of `moves` as the record gives it, in
    // ms (-1 where it gives none); none at all, or one a move.
    std::vector<int64_t> clocks = {};
  };

  explicit GameControl(QObject *parent = nullptr);
  ~GameControl() override;

  TEngineSeat *seat() const { return m_seat; }

  // The state, for the views and the tests.
  uint8_t mode() const { return m_mode; }
  uint8_t turnSide() const { return m_turnSide; }
  bool gameOver() const { return m_gameOver; }
  uint8_t lastStatus() const { return m_lastStatus; }
  bool resignUnrefused() const { return m_resignUnrefused; }
  Search search() const { return m_search; }
  const TChessTimer &clock(int side) const { return m_clocks[side]; }
  // The label of a side's clock: the time used, or the time left when the
  // clocks count down. A game read with clock comments shows them: the
  // time left after the side's last move that has one, until its clock runs.
  QString clockText(int side) const;
  // A side's time left when the clocks count down, in ms (below 0 once it has
  // run out): its last move's clock comment, or the time control's start,
  // with the increment of each move it made here after it, less what its
  // clock has used.
  int64_t timeLeft(int side) const;
  // The time control or the clock options changed: both clocks are drawn
  // anew, and the flag is watched by the new rules.
  void applyTimeControl();
  // The moves `side` has made in the game shown.
  int movesMade(int side) const;
  // The side whose clock the read-outs show: during the built-in engine's
  // search the engine's side to move is its own business.
  uint8_t clockSide() const;
  int halfMoveCount() const { return static_cast<int>(m_moves.size()); }
  const std::vector<PlayedMove> &moves() const { return m_moves; }
  const pgn::Position &gameStart() const { return m_start; }
  bool haveFoundMove() const { return m_haveFoundMove; }
  // True while the person looks at a position walked back to.
  bool looking() const { return m_looking; }
  int searchesStarted() const { return m_searchesStarted; }
  bool isComputerTurn() const;
  bool canUndo() const { return undoLength() > 0; }
  // The search's read-outs (the value, the line, the move searched) belong to
  // the position shown: a search of it runs or ended there, or its move just
  // played was the first of its line. False after any other change of
  // position, until the next search starts.
  bool searchReadoutsShown() const { return m_searchReadoutsShown; }
  bool canRedo() const;

  // The built-in engine's reasons at the position shown. Asked of the engine
  // only while its search thread is idle: null (nothing) while it searches,
  // but for the terms, which are fetched as every search starts and kept
  // for the position it searches (see setKeepTerms).
  const reasons::SquareTable *squareValues(uint8_t colour, uint8_t piece) const;
  std::optional<QuillonEvalTerms> evalTerms() const;
  // The engine is free for questions: its search thread is not running.
  bool engineFree() const;
  // Whether the terms are fetched as each search starts: while a view shows them.
  void setKeepTerms(bool on) { m_keepTerms = on; }
  const reasons::TReasons &reasonsKept() const { return m_reasons; }

  // Setup mode holds the game: no turn, no walking, no Undo.
  void setSetupMode(bool on);
  // Setup mode left: two people play on from the position the engine holds.
  // True when a resignation stands, which the status no longer tells.
  bool leaveSetup();
  bool setupMode() const { return m_setupMode; }

  // The turns.
  void SetGameMode(uint8_t mode);
  // The board's completed legal move of the person.
  void AcceptHuman(const MoveRecord &move);
  // A move typed as SAN or coordinates, looked up among `legal` (the moves the
  // board offers the mouse) and played as the board's drop is. False, with the
  // reason in `why`, when no move or more than one matches it.
  bool playTypedMove(const QString &text, const std::vector<MoveRecord> &legal, QString &why);
  // Space: the engine thinks for the side to move; during a search, it plays
  // what it has; after a search that ended by itself, its move.
  void think();
  void StopThinking();
  // The idle pass and the timer: a search's deadline, and an ended search's move.
  void AppIdle();
  // After a position change that kept the game going: the turn starts again
  // when the engine is to move or analyses.
  void ResumeTurn();
  // The clocks and read-outs of a new game; `keepMoveList` after a file.
  void ResetGame(bool keepMoveList = false);

  // Move → Undo and Redo: back to the last position the person chose a move
  // in, and forward again one Undo's worth at a time.
  void undo();
  void redo();
  // The position after `halfMoves` of the game's moves (SIZE_MAX: the end);
  // the moves after it wait for Redo, and the engine waits for the person.
  void walkTo(size_t halfMoves);

  // Replaces the game: the search stops, the game with moves is kept, and
  // `setUp` puts the new game's start into the engine. Without a game from
  // it (nullopt) the game on the board stays as it was, its turn included.
  bool replaceGame(Replacement kind, const std::function<std::optional<GameSetUp>()> &setUp, bool clearClock = false);
  // A kept game was opened: replacing it unchanged keeps no copy.
  void markOpenedKeptGame();

  // Board → Standard notation: the list's moves in SAN, or in the engine's
  // notation (with the disambiguation a reader needs). The list is written anew.
  void setStandardNotation(bool on);

  // The lines the analysis panel asks for (1 to 3; more than one from a
  // program that offers MultiPV). An analysis running starts again with them.
  void setAnalysisLines(int lines);

  // Game → Review game: every position of the whole line (the moves played
  // and those waiting for Redo) analysed by the chosen engine, or by
  // quillon-uci for the built-in one, `msPerPosition` each. False, with the
  // reason in `why`, when no engine can review.
  bool startReview(int msPerPosition, QString &why);
  // The review running is given up; its engine process goes.
  void cancelReview();
  bool reviewRunning() const;
  const review::GameReviewer &reviewer() const { return *m_reviewer; }
  // The program the built-in engine reviews as; empty: review::QuillonUciProgram().
  void setReviewProgram(const QString &program) { m_reviewProgram = program; }
  // The finished review of the game's line, one entry a position (the
  // line's moves and the start); empty when the game has none. It stays
  // until the line changes.
  const std::vector<review::PositionReview> &review() const { return m_review; }
  std::vector<review::Value> reviewValues() const;
  // One mark a move of the line.
  std::vector<review::Mark> reviewMarks() const;
  // A review read with the game (one entry a position of its whole line):
  // shown without analysing again. False, and nothing set, when it does not fit the line.
  bool setReview(std::vector<review::PositionReview> positions);
  // The reviewed move that led to the position shown: the values before and
  // after it, its mark, and the engine's better line in SAN (empty when it
  // played the move itself).
  struct ReviewedMove {
    review::Value before, after;
    review::Mark mark = review::Mark::None;
    QString betterLine;
  };
  std::optional<ReviewedMove> reviewedMove() const;
  // Each side's marks and average loss, one line a side.
  QString reviewSummary() const;
  // The engine choice of Players → Engine.
  void chooseEngine(const engines::EngineChoice &choice, const engines::EngineEntry &entry);
  // The time controls dialog: the deadline it sees and adjusts (0 without a
  // search, NoDeadline for one without deadline), applied when the same search
  // still runs.
  int64_t deadline() const;
  void applyDialogDeadline(int searchesBefore, int64_t deadline);

  // The game's records: PGN for Save As and Copy game, the whole game with
  // the moves waiting for Redo and the result of its end (a search stops for
  // the replay that gives the SAN and goes on after it), and the FEN of the
  // position shown.
  QByteArray gamePgnText();
  std::string positionFen() const;
  // The game's tags as its record writes them now: the Seven Tag Roster,
  // SetUp and FEN, then the others.
  std::vector<pgn::Tag> gameTags() const;
  // True when the game has tags of its own: it was opened with them, or
  // Game information changed them. A game played here has none, and its
  // record names who played it.
  bool hasOwnTags() const { return !m_tags.empty(); }
  // Game information's Seven Tag Roster (only those names are read): the game
  // takes it for its own tags, keeping its other tags; the Result belongs to
  // the game as it stands. False when nothing differs from gameTags().
  bool setRoster(const std::vector<pgn::Tag> &roster);
  // The name the record gives `side`: the game's own tag, or the person's
  // login name or the engine's in `mode`.
  QString playerName(uint8_t side, uint8_t mode) const;
  QString playerName(uint8_t side) const { return playerName(side, m_mode); }
  // "alice vs bob" when the game's own tags name a player, else "".
  QString playersCaption() const;
  // Game → Resign: the person's side in a game against an engine, the side to
  // move in Two players. Game → Offer draw: the engine decides by its last
  // value (TEngineSeat::AcceptsDraw), in Two players the other person.
  bool canResign() const;
  void resign();
  // True when the draw was agreed.
  bool offerDraw();

  // Writes the game into the kept games when it has moves. When it cannot be
  // kept, `mayStay` asks the person first (see setUnkeptGameHandler); false
  // means the game is to stay on the board. Without `mayStay` a failure is
  // only shown.
  bool keepGame(bool mayStay = false);
  // Asked with the game's PGN and where and why it could not be kept, before
  // a game is replaced or the window closes without it: true goes on without
  // it (saved elsewhere, or given up), false leaves it on the board. Without
  // a handler the failure is shown and the game goes.
  using UnkeptGameHandler = std::function<bool(const QByteArray &pgn, const QString &why)>;
  void setUnkeptGameHandler(UnkeptGameHandler handler) { m_unkeptGame = std::move(handler); }

 signals:
  // A move was made and is listed: `text` in the list's notation.
  void moveAdded(const QString &text, bool scroll);
  void lastMoveRemoved();
  // The move list starts again, empty.
  void listCleared();
  // The moves listed, all of them written anew in the list's notation.
  void listRewritten(const QStringList &texts);
  // The engine's move, for the board to show it moving.
  void engineMoved(const MoveRecord &move);
  // The board shows the engine's position again.
  void positionChanged();
  // The board takes the person's moves, or not (the engine's turn).
  void boardEnabled(bool on);
  // The person's turn: the board takes a move of the side to move.
  void personToMove();
  // The status of the position: the check line, and the words of a finished game.
  void statusShown(const QString &checkText, const QString &overText, bool over);
  void sideToMoveChanged(uint8_t side);
  void modeChanged(uint8_t mode);
  // The time control's text changed (Demo needs a clock).
  void timeControlChanged();
  // Read-outs: all of them reset, those of the search only, or the clocks redrawn.
  void readoutsReset();
  void searchReadoutsCleared();
  void clocksShown();
  // The read-outs are due now (after the engine's move), not at the next tick.
  void readoutsDue();
  void undoRedoChanged();
  // A new game or file: the window's caption goes back to the program's name.
  void gameReset();
  // The game's own tags were replaced or edited.
  void tagsChanged();
  // A game ended by a move or a decision while it was played (not a position
  // loaded already finished): `why` says the result and how.
  void gameEnded(const QString &why);
  // A review's progress: positions analysed of all.
  void reviewProgress(int done, int total);
  // A review started, ended, was given up, or its results came or went.
  void reviewChanged();
  void reviewFailed(const QString &message);

 private:
  bool engineMayMove() const;
  // A clock runs only in a game being played: from its first move (the
  // engine's thinking of it included), in a mode where someone is to move.
  bool clockMayRun() const;
  // The program asks the person something: no clock runs meanwhile. Returns
  // the side whose clock was stopped, -1 for none, for resumeClock.
  int pauseClocks();
  void resumeClock(int side);
  // The clock comment of `side`'s last move in the game shown; -1 for none.
  int64_t lastClockComment(int side) const;
  void NextTurn(bool startClock = true);
  void ComputerMoved();
  // `play`: the search is for the engine's own move, at its level.
  void StartEngineThread(int64_t deadline, bool play = false);
  // `afterMove`: a move was just made, and a game it ends is announced.
  void ShowGameStatus(bool afterMove = false);
  // Why the game ended and who won: "Black wins by checkmate.", ...
  QString endText() const;
  void wakeForDeadline();
  // The deadline of the engine's search for its move, by the clocks in use.
  int64_t engineDeadline() const;
  // Counting down: the side to move loses (or draws) when its time has run
  // out; a timer wakes the check when it will.
  void checkTime();
  void watchTime();
  // Ends the game by a decision rather than a move: on time, resigned, agreed.
  void endGame(uint8_t status, uint8_t loser, const QString &overText);
  bool endedByDecision() const;
  // Who resigns or offers a draw: the person's side against an engine, the
  // side to move in Two players.
  uint8_t deciderSide() const;
  // The seat's search ended: with a legal move found (`found`), or without.
  void searchEnded(bool found, const MoveRecord &move);
  void engineFailed(const QString &message);
  void playFoundMove();
  void addMoveToList(const MoveRecord &move, bool scroll);
  // The move just listed was made in the game as it is played.
  void noteMovePlayed();
  // The legal moves of the position the engine stands at, kept for the text of
  // the move played from it; no search may be running.
  void noteLegalMoves();
  void removeLastMoveFromList();
  void clearMoveList();
  size_t undoLength() const;
  // Puts the engine at the end of the game's moves, replayed from its start.
  void replayGameMoves();
  // After the board has gone back or forward: what is shown and whose turn
  // it is, from the engine's position; the clocks keep their times.
  void showTakenBackPosition(bool startClock);
  bool replayGroup(const std::vector<PlayedMove> &group);
  records::GameToSave gameRecord(const std::vector<PlayedMove> &moves) const;
  // The Result of the game's own tags when `moves` from the start are the
  // game they were given for; "" otherwise.
  QString taggedResult(const std::vector<MoveRecord> &moves) const;
  // The PGN of the game being replaced, moves taken back included, or empty
  // when it has no moves (or is a kept game opened and left unchanged). No
  // search may be running; the engine stays at the position shown.
  QByteArray keptGameText();
  // The PGN of the whole line, the moves waiting for Redo included, with the
  // result of its end. No search may be running; the engine stays at the
  // position shown.
  QByteArray wholeGameText();
  // A move made that is the next one waiting for Redo follows the line
  // instead of replacing it: it is taken from the moves waiting, and true.
  bool followRedoLine(const MoveRecord &move);
  // The engine played a side of a game the person has not joined yet, and
  // `mode` gives the person that side: true.
  bool unjoinedGameFor(uint8_t mode) const;
  // False when the game could not be kept and the person, asked when
  // `mayStay`, wants it to stay on the board. `keptPath` gets the kept file.
  bool keepGameText(const QByteArray &text, bool mayStay = false, QString *keptPath = nullptr);
  void restoreMaxDepth() const;
  // The whole line: the moves played, then those waiting for Redo.
  std::vector<MoveRecord> wholeLine() const;
  // The move list's text of m_listed[index], with its review mark.
  QString listText(size_t index) const;
  void rewriteList();
  // A move or another game: a running review ends, and results of another line go.
  void lineChanged();
  void dropReview();
  void reviewFinished();
  // The mark of the line's move `move`, by the values before and after it.
  review::Mark markOf(size_t move) const;

  uint8_t m_mode = ModeTwoPlayers;
  uint8_t m_turnSide = 0;
  bool m_gameOver = false;
  bool m_resignUnrefused = true;
  uint8_t m_lastStatus = StatusPlaying;
  bool m_setupMode = false;
  Search m_search = Search::None;
  int64_t m_deadline = 0;  // of a timed search
  TChessTimer m_clocks[2];
  // A move was made in the game as it is played (not in analysis): the clocks
  // run from then on.
  bool m_clocksStarted = false;
  int m_searchesStarted = 0;
  // The move a search without deadline found for the position shown when it
  // ended by itself; Space plays it.
  bool m_haveFoundMove = false;
  MoveRecord m_foundMove{};
  bool m_looking = false;
  bool m_searchReadoutsShown = false;
  // The line a search's move would replace, recorded as the search started.
  QByteArray m_replacedLine;
  QTimer *m_timeTimer = nullptr;
  uint8_t m_loser = 0;  // the side that lost on time or resigned
  UnkeptGameHandler m_unkeptGame;

  // The moves of the game since its position was set, each with its mover;
  // the moves taken back wait for Redo, one group per Undo, the newest last.
  std::vector<PlayedMove> m_moves;
  std::vector<std::vector<PlayedMove>> m_redo;
  // The list's texts of m_moves, in both notations, so that a change of
  // notation needs no engine (a search may be running then).
  struct ListedMove {
    QString described;  // the engine's notation, disambiguated where needed
    QString san;
  };
  std::vector<ListedMove> m_listed;
  // The legal moves of the position on `m_legalBoard` with `m_legalSide` to
  // move, taken whenever the list changed, when no search runs: the moves
  // after it are written from them, also the engine's, which the search has
  // already played when its text is written.
  pgn::Board m_legalBoard{};
  uint8_t m_legalSide = QUILLON_WHITE;
  std::vector<MoveRecord> m_legalMoves;
  pgn::Position m_start = pgn::initialPosition();
  // The game's own tags, in their order (empty for a game played here), and
  // the game their Result was given for.
  std::vector<pgn::Tag> m_tags;
  QString m_tagResult;
  // The Result was given in Game information after the game was decided
  // here: it is the person's word on that decision, and stands over it.
  bool m_tagResultAfterDecision = false;
  pgn::Position m_tagStart;
  std::vector<MoveRecord> m_tagLine;
  // A kept game as it was opened.
  pgn::Position m_openedKeptStart;
  std::vector<MoveRecord> m_openedKeptLine;

  TEngineSeat *m_seat = nullptr;
  // The reasons fetched, per position; filled as the engine is asked.
  mutable reasons::TReasons m_reasons;
  bool m_keepTerms = false;
  QTimer *m_deadlineTimer = nullptr;

  // The review: the line it is of, and its results once finished.
  review::GameReviewer *m_reviewer = nullptr;
  QString m_reviewProgram;
  pgn::Position m_reviewStart;
  std::vector<MoveRecord> m_reviewLine;
  std::vector<review::PositionReview> m_review;
};
