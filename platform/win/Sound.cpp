/*
 * Hands a wave file to the first player found on PATH, which is looked up again at each call, and
 * passes the beep on to the vb layer.
 */
#include "platform/win/Sound.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

#include "platform/vb/Interaction.h"
#include "platform/win/Process.h"

namespace win {

QString WavePlayer() {
  // The order is the preference: aplay is taken when neither of the others is found, and PlayWave
  // then adds its "-q".
  for (const char* name : {"paplay", "pw-play", "aplay"}) {
    const QString found = QStandardPaths::findExecutable(QLatin1String(name));
    if (!found.isEmpty()) return found;
  }
  return {};
}

bool PlayWave(const QString& path) {
  QFileInfo file(path);
  if (!file.isFile()) {
    QString slashed = path;
    slashed.replace(QLatin1Char('\\'), QLatin1Char('/'));
    file = QFileInfo(slashed);
    if (!file.isFile()) return false;
  }
  const QString player = WavePlayer();
  if (player.isEmpty()) return false;
  QStringList args;
  if (QFileInfo(player).fileName() == QLatin1String("aplay")) args << QStringLiteral("-q");
  // An absolute path: never taken for an option.
  args << file.absoluteFilePath();
  return StartProgram(player, args) != 0;
}

void Beep() { vb::Beep(); }

}  // namespace win
