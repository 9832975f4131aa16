/*
 * Marks a conversion's scratch folder with its kind and target, and later sorts the folders left
 * in a project. Tidy removes a folder only after its checks have passed in turn; a folder failing
 * one is reported through the optional list and kept.
 */
#include "coordwin/ConversionScratch.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include "data/ProjectRecords.h"

namespace ConversionScratch {

namespace {

const QString kKind = QStringLiteral("conversion");
// Names of the old files a message lists before it counts the rest.
constexpr int kNamesShown = 5;

}  // namespace

QString Prefix() { return QStringLiteral(".工程转换-"); }
QString Aside() { return QStringLiteral("旧文件"); }

bool MarkOrigin(const QString& path, const QString& target) {
  // The target is stored in canonical form because Tidy compares against the canonical form of the
  // folder it is given.
  return ProjectRecords::Seal(path + QLatin1Char('/') + ProjectRecords::Origin(),
                              QJsonObject{{QStringLiteral("kind"), kKind},
                                          {QStringLiteral("target"), ProjectRecords::Canonical(target)}});
}

void Tidy(const QString& folder, QStringList* told) {
  auto tell = [told](const QString& path, const QString& why) {
    if (told) *told << QDir::toNativeSeparators(path) + QStringLiteral(": ") + why;
  };
  static const QRegularExpression pattern(QStringLiteral("^") + QRegularExpression::escape(Prefix()) +
                                          QStringLiteral(".+$"));
  bool more = false;
  const QStringList entries = ProjectRecords::Entries(folder, pattern, ProjectRecords::kMaxScratch, &more);
  // Past the limit nothing is removed, not even folders that would pass every check.
  if (more) {
    tell(folder, QStringLiteral("坐标转换临时目录(%1*)多于 %2 个,未逐一处理").arg(Prefix()).arg(ProjectRecords::kMaxScratch));
    return;
  }
  const QString target = ProjectRecords::Canonical(folder);
  for (const QString& entry : entries) {
    const QString path = folder + QLatin1Char('/') + entry;
    QString why;
    // Ownership comes first: the later branches delete, and must not be reached for a folder that
    // fails it.
    if (!ProjectRecords::OwnFolder(path, &why)) {
      tell(path, why);
    } else if (ProjectRecords::EmptyFolder(path)) {
      // rmdir removes empty folders only, so a file that appears after the check above keeps the
      // folder in place.
      QDir(folder).rmdir(entry);
    } else if (!ProjectRecords::MadeHere(path, kKind, target, &why)) {
      tell(path, why);
    } else {
      const QString aside = path + QLatin1Char('/') + Aside();
      const QFileInfo asideInfo(aside);
      // exists() follows links and is false for a dangling one, so isSymLink() is asked as well;
      // such a link then counts as something set aside.
      if (!(asideInfo.exists() || asideInfo.isSymLink()) || ProjectRecords::EmptyFolder(aside)) {
        // Only the copies the conversion wrote: nothing of the user's.
        ProjectRecords::RemoveTree(path);
        continue;
      }
      bool manyOld = false;
      static const QRegularExpression any(QStringLiteral("."));
      const QStringList old = ProjectRecords::Entries(aside, any, kNamesShown, &manyOld);
      // At most kNamesShown names are listed; 等 follows them when there are more.
      tell(path, QStringLiteral("工程坐标转换中断,其中的%1保存着转换前的原有文件(%2%3),请核对后自行处理")
                     .arg(Aside(), old.join(QStringLiteral("、")), manyOld ? QStringLiteral("等") : QString()));
    }
  }
}

}  // namespace ConversionScratch
