/* Quillon: the chess engine library behind Kavrin.
 *
 * One game per loaded library, kept in process-wide state; no handles, no
 * objects. Every export reports problems as a small result code and never
 * raises or prints. Buffers passed in belong to the caller and are used only
 * during the call. Valid C and C++. */
#ifndef QUILLON_H
#define QUILLON_H

#include <stdint.h>

#if defined(QUILLON_BUILDING)
#define QUILLON_API __attribute__((visibility("default")))
#else
#define QUILLON_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The move record of the exports and of game files. Files and ranks count
 * 1..8 (file 1 = a); 0 means "no square" on output and "any square" on input. */
typedef struct MoveRecord {
  uint8_t piece; /* moving piece; for a promotion the new piece; 0 = no move */
  uint8_t fromFile, fromRank, toFile, toRank;
  uint8_t capture;                /* 1 when the move captures, en passant included */
  uint8_t captured;               /* piece code taken; 0 for en passant */
  uint8_t special;                /* 0 plain, 1 en passant, 2 castling, 3 promotion */
  uint8_t extra1File, extra1Rank; /* castling: rook start; en passant: pawn taken */
  uint8_t extra2File, extra2Rank; /* castling: rook destination */
} MoveRecord;

#ifdef __cplusplus
static_assert(sizeof(MoveRecord) == 12, "MoveRecord is a 12-byte exchange format");
#else
_Static_assert(sizeof(MoveRecord) == 12, "MoveRecord is a 12-byte exchange format");
#endif

/* BoardBuffer: 64 pairs (piece code, colour), file-major: the pair of file f
 * and rank r (1..8) lies at (f - 1) * 16 + (r - 1) * 2. */
#define QUILLON_BOARD_BYTES 128

/* Piece codes and colours, the same on both sides of the boundary. */
enum {
  QUILLON_EMPTY = 0,
  QUILLON_KING = 1,
  QUILLON_QUEEN = 2,
  QUILLON_ROOK = 3,
  QUILLON_BISHOP = 4,
  QUILLON_KNIGHT = 5,
  QUILLON_PAWN = 6
};
enum { QUILLON_WHITE = 0, QUILLON_BLACK = 1 };

/* Result codes of the status-type exports. */
enum {
  QUILLON_OK = 0,
  QUILLON_SEARCH_RUNNING = 2, /* AbortSearch: the search had not finished */
  QUILLON_NO_ROOM = 3,        /* output does not fit, or the record holds no move */
  QUILLON_NO_MATCH = 5,       /* no move of the side to move matches */
  QUILLON_KING_IN_CHECK = 6,  /* the move would leave the mover's king attacked */
  QUILLON_BAD_TEXT = 7,       /* ParseMove: not a move in an accepted form */
  QUILLON_AMBIGUOUS = 8,      /* the record matches more than one move */
  QUILLON_ATTACKS_KING = 12,  /* SetBoard: the side to move could take the other king */
  QUILLON_BAD_BOARD = 13      /* SetBoard: the buffer is no position the engine can hold:
                                 not exactly one king per colour, more than 16 pieces of
                                 a colour, a piece code above 6 or a colour above 1 on an
                                 occupied square, a pawn on the first or last rank, or a
                                 side to move other than 0 and 1 */
};

QUILLON_API void NewGame(void);
QUILLON_API uint8_t SetBoard(uint8_t side, const uint8_t *board);
QUILLON_API uint8_t GetBoard(uint8_t *board);
QUILLON_API uint8_t SetPlayer(uint8_t side);
QUILLON_API uint8_t GetPlayer(void);

/* Moves. SubmitMove and VerifyMove read bytes 0..4 of the record: an absent
 * square matches any square, byte 0 is the promotion choice. After
 * RetractMove, SubmitMove goes on from the position on the board and the
 * taken-back moves are gone. */
QUILLON_API uint8_t SubmitMove(const MoveRecord *move);
QUILLON_API uint8_t VerifyMove(const MoveRecord *move);
QUILLON_API uint8_t RetractMove(void);
QUILLON_API uint8_t GetLastMove(MoveRecord *move);

/* Game status 0..8 (none, check, checkmate, stalemate, resignation offer,
 * mate announced in *mateIn moves, fifty moves, repetition, no material). */
QUILLON_API uint8_t GetChessStatus(int32_t *mateIn);
/* Legal moves matching the pattern, in generation order, closed by a zero
 * record: `moves` needs room for max + 1 records. */
QUILLON_API uint8_t GetValidMoves(const MoveRecord *pattern, MoveRecord *moves, int32_t max);

/* Notation: a text needs a buffer of at least 6 characters. */
QUILLON_API uint8_t MoveToStr(const MoveRecord *move, char *text, int32_t size);
QUILLON_API uint8_t ParseMove(const char *text, MoveRecord *move);
QUILLON_API void SetNotation(const char *letters);

/* The search. Think runs on the caller's thread; while it runs another thread
 * may call only AbortSearch, GetSearchStatus, GetNodes, GetMainLine,
 * GetCurrentMove, SetMaxDepth, MoveToStr and ParseMove. A limit between 1
 * and 2147483646 is a time in milliseconds at which the search stops itself;
 * 2147483647 or anything not positive sets none. A stop asked for by
 * AbortSearch after Think has begun ends that search; AbortSearch answers
 * QUILLON_SEARCH_RUNNING for as long as Think has not come back. */
QUILLON_API uint8_t Think(int32_t limit, uint8_t *status);
QUILLON_API uint8_t ThinkAhead(void);
QUILLON_API uint8_t ComputerMove(void);
QUILLON_API uint8_t AbortSearch(void);
/* Plays the first move of the line that the last Think found for the game
 * position as it stands (whether that search ended by itself or was stopped).
 * QUILLON_NO_MATCH, with nothing changed, when no Think has run since the last
 * move was made or taken back (or since NewGame, SetBoard or SetPlayer). */
QUILLON_API uint8_t ForceMove(void);
QUILLON_API uint8_t PlayOn(void);
QUILLON_API uint8_t GetSearchStatus(void);
QUILLON_API int32_t GetNodes(void);
QUILLON_API uint8_t GetMainLine(int32_t *score, MoveRecord *moves, int32_t max);
QUILLON_API uint8_t GetCurrentMove(char *text, int32_t size, int16_t *depth);
QUILLON_API uint8_t GetHintMove(MoveRecord *move);
QUILLON_API uint8_t SetMaxDepth(int32_t depth);
QUILLON_API void SetHandle(uint16_t handle);

#ifdef __cplusplus
}
#endif

#endif /* QUILLON_H */
