/*
 * Clears up after interrupted runs by handing each kind of leftover to its own module; Text turns
 * the collected reports into one message.
 */
#include "app/ProjectLeftovers.h"

#include <QFileInfo>

#include "coordwin/ConversionScratch.h"
#include "data/ProjectUnit.h"
#include "data/Settings.h"
#include "platform/ado/JetJournal.h"
#include "registry/ExportPlacing.h"

namespace ProjectLeftovers {

namespace {

constexpr int kLinesShown = 20;

}  // namespace

void SweepExports(const QString& databasePath, QStringList* told) {
  ExportPlacing::Sweep(QFileInfo(databasePath).absolutePath(), told);
}

bool Recover(const QString& databasePath, QStringList* told, QStringList* unfinished) {
  const bool recovered =
      ProjectUnit::Recover(databasePath, mySettings().DatabasePassword(), {}, told, unfinished);
  // This and the journal step run even when recovery failed; the units of work alone decide the
  // result.
  ConversionScratch::Tidy(QFileInfo(databasePath).absolutePath(), told);
  ado::jet::RemoveStaleJournal(databasePath);
  return recovered;
}

QString Text(const QStringList& told) {
  QStringList lines = told.mid(0, kLinesShown);
  // With 23 entries, 20 are shown and the last line counts 3; with exactly 20 that line is left
  // out.
  if (told.size() > kLinesShown) lines << QStringLiteral("……另有 %1 项").arg(told.size() - kLinesShown);
  return QStringLiteral("以下记录或临时目录不能确认是本程序为本工程所写,或保存着原有文件,未做处理：\n") +
         lines.join(QLatin1Char('\n'));
}

}  // namespace ProjectLeftovers
