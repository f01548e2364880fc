#pragma once

// The program's settings: one record, identical in memory and in the settings
// file beside the executable. Read once before any window exists, changed in
// memory by the commands and dialogs, written back when the main window closes.

#include <QString>
#include <cstddef>
#include <cstdint>

// A length-prefixed text of at most 100 bytes (101 bytes in all).
struct TShortString {
  uint8_t Length;
  char Text[100];
};
static_assert(sizeof(TShortString) == 101);

// Text of a field. A length byte above 100 (only a damaged file has one) is read as 100.
QString ShortStringText(const TShortString &field);
// Stores `text` (UTF-8), cut at a character boundary to fit 100 bytes.
void SetShortStringText(TShortString &field, const QString &text);

struct TConfig {
  uint8_t Reserved000[2];
  uint8_t TimeControlKind;
  uint8_t LastGameMode;
  int32_t ControlMoves;
  int32_t ControlMinutes;
  int32_t GameMinutes;
  int32_t MoveSeconds;
  uint8_t Reserved014[2];
  uint16_t MaxDepthPlies;
  uint32_t LightSquareColor;  // 0x00BBGGRR
  uint32_t DarkSquareColor;
  uint8_t AnimateMoves;
  uint8_t Reserved021;
  uint8_t LimitedDragging;
  uint8_t Reserved023[3];
  uint8_t ShowCoordinates;
  uint8_t Reserved027;
  uint8_t ToolbarVisible;
  uint8_t ReservedFlags029[3];
  uint8_t Reserved02C[2];
  uint8_t ReservedFlag02E;
  uint8_t BoardReversed;
  uint8_t Reserved030[3];
  TShortString PieceSetFile;
  TShortString LastGameFolder;
  uint8_t Reserved0FD[105];
  uint8_t SoundMode;
  uint8_t Reserved167[5];
};

// The file is this record's bytes, so every field must sit where the file has it.
static_assert(sizeof(TConfig) == 364);
static_assert(offsetof(TConfig, Reserved000) == 0x000);
static_assert(offsetof(TConfig, TimeControlKind) == 0x002);
static_assert(offsetof(TConfig, LastGameMode) == 0x003);
static_assert(offsetof(TConfig, ControlMoves) == 0x004);
static_assert(offsetof(TConfig, ControlMinutes) == 0x008);
static_assert(offsetof(TConfig, GameMinutes) == 0x00C);
static_assert(offsetof(TConfig, MoveSeconds) == 0x010);
static_assert(offsetof(TConfig, Reserved014) == 0x014);
static_assert(offsetof(TConfig, MaxDepthPlies) == 0x016);
static_assert(offsetof(TConfig, LightSquareColor) == 0x018);
static_assert(offsetof(TConfig, DarkSquareColor) == 0x01C);
static_assert(offsetof(TConfig, AnimateMoves) == 0x020);
static_assert(offsetof(TConfig, Reserved021) == 0x021);
static_assert(offsetof(TConfig, LimitedDragging) == 0x022);
static_assert(offsetof(TConfig, Reserved023) == 0x023);
static_assert(offsetof(TConfig, ShowCoordinates) == 0x026);
static_assert(offsetof(TConfig, Reserved027) == 0x027);
static_assert(offsetof(TConfig, ToolbarVisible) == 0x028);
static_assert(offsetof(TConfig, ReservedFlags029) == 0x029);
static_assert(offsetof(TConfig, Reserved02C) == 0x02C);
static_assert(offsetof(TConfig, ReservedFlag02E) == 0x02E);
static_assert(offsetof(TConfig, BoardReversed) == 0x02F);
static_assert(offsetof(TConfig, Reserved030) == 0x030);
static_assert(offsetof(TConfig, PieceSetFile) == 0x033);
static_assert(offsetof(TConfig, LastGameFolder) == 0x098);
static_assert(offsetof(TConfig, Reserved0FD) == 0x0FD);
static_assert(offsetof(TConfig, SoundMode) == 0x166);
static_assert(offsetof(TConfig, Reserved167) == 0x167);

// The settings of this run, shared by the main window and the board view.
extern TConfig Config;

// The time fields in milliseconds, computed in 64 bits so that large values
// from a settings file cannot overflow.
int64_t ControlPeriodMilliseconds(const TConfig &config);
int64_t GameMilliseconds(const TConfig &config);
int64_t MoveMilliseconds(const TConfig &config);

// Settings file that belongs to the program file `programPath`: a name ending
// in a dot and three characters has them replaced by "cfg" (CHESS.EXE gives
// CHESS.cfg); any other name gets ".cfg" appended (kavrin gives kavrin.cfg).
QString ConfigPathFor(const QString &programPath);
// The settings file of this program: beside it, or in ~/.config/kavrin/ for an
// installed program or an unwritable folder (platform::SettingsFile); or the
// one set by SetConfigPath.
QString ConfigPath();
// Makes LoadConfig and SaveConfig use `path`; an empty path restores the default.
void SetConfigPath(const QString &path);

// Sets the fields that have defaults; every other byte keeps its value.
void ApplyConfigDefaults(TConfig &config);

// False, with a message naming the file (once a run), when something other
// than a regular file (after links are followed) stands at `path`: a pipe or
// a device, which a reader must not open. A missing file is usable, and a
// folder reads as a file that cannot be read.
bool UsableSettingsFile(const QString &path);

// Fills Config from the settings file: defaults silently when there is none;
// the message "Failed to read configuration file" and defaults over what was
// read when it cannot be read whole.
void LoadConfig();
// Writes Config to the settings file through a temporary file, so that a
// failed write leaves the previous file as it was; a failure shows "Failed to
// save configuration file". Returns whether the file was written.
bool SaveConfig();
