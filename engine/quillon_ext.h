/* Quillon's extension: what a position read from a FEN needs beyond the
 * board and the side to move that SetBoard takes.
 *
 * SetBoard grants every castling right whose king and rook stand on their
 * start squares, allows no en-passant capture and counts the fifty-move
 * rule from zero, because the engine reads all three off the moves of the
 * game and a set-up position has none. The setters here give a set-up
 * position the rights, the en-passant square and the halfmove clock it
 * really has; the getters read rights and square at the game position at any
 * time, set up or played. Like the exports of quillon.h they never raise or print, and a
 * refused call changes nothing.
 *
 * Threads: call these only while no search runs (not while Think runs on
 * another thread); a setter called during a search answers
 * QUILLON_SEARCH_RUNNING and changes nothing. */
#ifndef QUILLON_EXT_H
#define QUILLON_EXT_H

#include "quillon.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Castling rights, as bits of one byte. */
enum {
  QUILLON_WHITE_SHORT = 1, /* White may castle kingside */
  QUILLON_WHITE_LONG = 2,  /* White may castle queenside */
  QUILLON_BLACK_SHORT = 4,
  QUILLON_BLACK_LONG = 8
};

/* Result codes of the setters, besides QUILLON_OK and QUILLON_SEARCH_RUNNING. */
enum {
  QUILLON_NOT_SET_UP = 14, /* a move has been made since NewGame or SetBoard: the
                              rights of a played position come from its moves */
  QUILLON_BAD_RIGHTS = 15  /* the board does not allow it: a right whose king or
                              rook is not on its start square, a bit above 15, or
                              an en-passant square that no double step of the
                              side not to move can just have passed */
};

/* Gives the position set up by NewGame or SetBoard exactly the castling
 * rights in `rights` (QUILLON_WHITE_SHORT | ...); the rights not named are
 * gone for the rest of the game. A right needs its king and rook on their
 * start squares (e1 and h1 for QUILLON_WHITE_SHORT). Any number of calls may
 * follow one another before the first move; the last one counts. */
QUILLON_API uint8_t SetCastlingRights(uint8_t rights);

/* The castling rights of the side to move and of the other side at the game
 * position: those that a king and rook still standing unmoved on their start
 * squares give, whether or not castling is possible right now. */
QUILLON_API uint8_t GetCastlingRights(void);

/* Makes the position set up by NewGame or SetBoard one straight after a
 * double step of the side not to move that passed the square (file, rank),
 * each 1..8, so that the side to move may take en passant there where the
 * rules allow. The square must lie on rank 6 with White to move (rank 3 with
 * Black), be empty, with the square behind it (the pawn's start) empty too
 * and the pawn that made the step in front of it. (0, 0) takes the square
 * away again. Whether a pawn can take at all does not matter: the square is
 * kept as the position's, and GetEnPassantSquare reports it. The counts of
 * the fifty-move and repetition rules start at the position as after
 * SetBoard, and RetractMove never takes back the double step, which was
 * never played; GetLastMove reports no move, as after SetBoard. */
QUILLON_API uint8_t SetEnPassantSquare(uint8_t file, uint8_t rank);

/* Gives the position set up by NewGame or SetBoard the halfmove clock of its
 * FEN: `plies` reversible plies (no capture, no pawn move) played before it,
 * which the fifty-move rule of GetChessStatus and the search's sense of a
 * game going nowhere count on top of those played after it. Counts above 100
 * mean 100 (the rule needs no more), below 0 mean 0. After an en-passant
 * square the clock means nothing: the double step has just reset it. The
 * full-move number is no business of the engine's. */
QUILLON_API uint8_t SetHalfmoveClock(int32_t plies);

/* The square that the last move's double step passed (the en-passant square
 * of the game position), set or played, whether or not a pawn can take
 * there; (0, 0) when the last move was no double step. Always QUILLON_OK. */
QUILLON_API uint8_t GetEnPassantSquare(uint8_t *file, uint8_t *rank);

/* The engine's reasons. The evaluation of a search is a set of tables built
 * once, at its root, from the whole board: what each kind of piece of each
 * colour is worth on each square on top of its own value, given the pawns,
 * the kings' safety, the control of the squares and the game stage. The two
 * calls below build those tables for the game position exactly as a search
 * started there would, report them, and put back every state of the engine
 * they touched, so that the next search and GetChessStatus are the same
 * whether or not they were called. Values are in the engine's units: a pawn
 * is 240. Like the calls above, only while no search runs: during one they
 * answer QUILLON_SEARCH_RUNNING and fill nothing. */

/* Result code of the two calls below: a colour or piece out of range, or no
 * buffer to fill. */
enum { QUILLON_BAD_REQUEST = 16 };

/* The static value of the game position, term by term; [QUILLON_WHITE] and
 * [QUILLON_BLACK] hold each colour's share. */
typedef struct QuillonEvalTerms {
  int32_t material[2];      /* the values of the colour's pieces (kings are not counted) */
  int32_t placement[2];     /* the table entries of the squares its pieces stand on, kings included */
  int32_t pawnStructure[2]; /* doubled and isolated pawns: 0 or below */
  int32_t gameStage;        /* the material left, on which the tables depend: 0 in a bare endgame, 47 with
                               every piece on (more only after a promotion; 255 at most) */
  int32_t value;            /* from the side to move's view: its material, placement and pawn
                               structure less the other side's, which is the value the search
                               starts from at its root */
} QuillonEvalTerms;

QUILLON_API uint8_t GetEvalTerms(QuillonEvalTerms *terms);

/* The table of a `piece` (QUILLON_KING .. QUILLON_PAWN) of `colour`
 * (QUILLON_WHITE or QUILLON_BLACK) for the game position: values[(rank - 1) *
 * 8 + (file - 1)] for each of the 64 squares, whoever stands there now.
 * *pieceValue (left alone when null) is the piece's own value in this
 * position (a lone pawn counts as a rook), so that a piece standing on a
 * square is worth *pieceValue + its entry. */
QUILLON_API uint8_t GetSquareValues(uint8_t colour, uint8_t piece, int32_t *values, int32_t *pieceValue);

#ifdef __cplusplus
}
#endif

#endif /* QUILLON_EXT_H */
