/*
 * Decides whether a text from the data names a document or picture, and hands that file to the
 * desktop once the user agrees. Open leaves the checks of the name to OpenableFile and goes on
 * with the resolved path it returns, so the question shows the same path that is then opened.
 */
#include "query/AttributeFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include "platform/vb/Interaction.h"
#include "platform/win/Shell.h"

namespace AttributeFile {

namespace {

// Documents and pictures a register keeps beside its patches.
const QSet<QString>& AllowedSuffixes() {
  // Lower case and without the dot, as the lookup below asks. Only the last suffix counts:
  // "plan.pdf.sh" is looked up as "sh" and refused.
  static const QSet<QString> allowed = {
      QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"), QStringLiteral("bmp"),
      QStringLiteral("gif"), QStringLiteral("tif"),  QStringLiteral("tiff"), QStringLiteral("pdf"),
      QStringLiteral("txt"), QStringLiteral("doc"),  QStringLiteral("docx"), QStringLiteral("xls"),
      QStringLiteral("xlsx"), QStringLiteral("odt"), QStringLiteral("ods"),  QStringLiteral("rtf"),
      QStringLiteral("wps"), QStringLiteral("et")};
  return allowed;
}

}  // namespace

QString OpenableFile(const QString& value) {
  const QString text = value.trimmed();
  if (text.isEmpty()) return {};
  QFileInfo info(text);
  if (!info.exists()) info = QFileInfo(QString(text).replace(u'\\', u'/'));
  if (!info.exists()) return {};
  // A link counts by what it points to, and both names must be of a type
  // that is only ever opened.
  const QString target = info.canonicalFilePath();
  if (target.isEmpty()) return {};
  const QFileInfo real(target);
  if (!real.isFile() || real.isSymLink()) return {};
  // A link photo.jpg to run.sh fails by its target, a link run.sh to photo.jpg by its own name.
  if (!AllowedSuffixes().contains(info.suffix().toLower()) ||
      !AllowedSuffixes().contains(real.suffix().toLower()))
    return {};
  if (win::IsRunnableFile(target)) return {};
  return target;
}

bool Open(const QString& value) {
  const QString file = OpenableFile(value);
  if (file.isEmpty()) return false;
  if (vb::MsgBox(QStringLiteral("打开文件“%1”吗？").arg(QDir::toNativeSeparators(file)),
                 vb::vbYesNo | vb::vbQuestion, QStringLiteral("选择")) != vb::vbYes)
    return false;
  return win::ShellOpen(file);
}

}  // namespace AttributeFile
