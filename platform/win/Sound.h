#pragma once
// Sound: a wave file played in the background by a player found on PATH
// (paplay, pw-play or aplay), and the system beep.

#include <QString>

namespace win {

// Starts playing the wave file at `path` and returns at once. False, with
// nothing started, when the file is missing or no player is found.
bool PlayWave(const QString& path);

// The player PlayWave would use, "" when none is on PATH.
QString WavePlayer();

void Beep();

}  // namespace win
