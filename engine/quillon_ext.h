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

#ifdef __cplusplus
}
#endif

#endif /* QUILLON_EXT_H */
