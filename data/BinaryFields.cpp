/*
 * Moves binary data between database fields and files, and pictures between fields, files and
 * labels. StoreImage settles on a picture file, has openRow supply the recordset, fills the field
 * through ReadFromFile and finishes with Update. ShowImage goes the other way: WriteToFile puts
 * the field into a file, and the label is loaded from there. The two file functions report errors
 * through ShowError, while StoreImage and ShowImage hand the text back in failure.
 */
#include "data/BinaryFields.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPixmap>
#include <QSaveFile>

#include "data/DataDialogs.h"
#include "data/RecordBuilders.h"
#include "foundation/VBFile.h"
#include "platform/vb/App.h"
#include "platform/vb/Conversion.h"
#include "platform/vb/FileModes.h"

namespace binaryfields {

using records::Blank;
using records::ShowError;

bool WriteToFile(const ado::Field& blobColumn, const QString& FileName, bool Prompt) {
  if (blobColumn.IsNothing()) {
    ShowError(Prompt, QStringLiteral("字段不存在"));
    return false;
  }
  const QVariant v = blobColumn.Value();
  // A null or empty field gives false without a message, and no file is created or changed.
  if (vb::IsNull(v) || blobColumn.ActualSize() == 0) return false;
  const QByteArray bytes = blobColumn.GetChunk(blobColumn.ActualSize());
  QSaveFile file(FileName);
  // QSaveFile replaces the target only in commit, so a failed or short write leaves an earlier
  // file of that name intact.
  if (!vb::FileModes::Open(file) || file.write(bytes) != bytes.size() || !file.commit()) {
    ShowError(Prompt, file.errorString());
    return false;
  }
  return true;
}

bool ReadFromFile(ado::Field& blobColumn, const QString& pathName, bool Prompt) {
  QFile file(pathName);
  if (blobColumn.IsNothing() || !file.open(QIODevice::ReadOnly)) {
    ShowError(Prompt, blobColumn.IsNothing() ? QStringLiteral("字段不存在") : file.errorString());
    return false;
  }
  const qint64 length = file.size();
  // An empty file counts as success and leaves the field untouched.
  if (length <= 0) return true;
  constexpr qint64 kPiece = 2048;
  // The first piece (length mod 2048) replaces what the field held; the rest
  // follow in whole pieces.
  qint64 piece = length % kPiece;
  // The odd piece comes first: 5000 bytes go as 904, 2048 and 2048. An exact multiple such as 4096
  // has remainder 0 and starts with a whole piece instead.
  if (piece == 0) piece = kPiece;
  // done must grow by the piece just written before piece is set to the full size; the other order
  // would miscount after the first piece.
  for (qint64 done = 0; done < length; done += piece, piece = kPiece) {
    const QByteArray bytes = file.read(piece);
    if (bytes.size() != piece) {
      ShowError(Prompt, file.errorString());
      return false;
    }
    if (!blobColumn.AppendChunk(bytes)) {
      ShowError(Prompt, QStringLiteral("无法写入字段"));
      return false;
    }
  }
  return true;
}

// With a label, a file that does not load as a picture is refused and the label keeps its old one.
// Without a label the path is returned untested.
QString PickImage(QLabel* box, bool Prompt) {
  const QString path = PromptOpenFile(
      QStringLiteral("选择照片文件"),
      QStringLiteral("常用图形格式(*.JPG;*.BMP;*.GIF)|*.JPG;*.BMP;*.GIF|(*.JPG)|*.JPG|(*.BMP)|*.BMP|"
                     "(*.GIF)|*.GIF"));
  if (Blank(path)) return QString();
  if (box) {
    QPixmap picture(path);
    if (picture.isNull()) {
      ShowError(Prompt, QStringLiteral("无效的图片"));
      return QString();
    }
    box->setPixmap(picture);
  }
  return path;
}

bool StoreImage(const QString& FieldName, QString& myFileName, QLabel* box,
                const RowOpener& openRow, std::optional<QString>* failure) {
  failure->reset();
  QString scratch;
  // Each failure leaves through here, so the scratch file is removed as well. A file named by the
  // caller or picked by the user never gets into scratch and is not deleted. An empty text means
  // failure with nothing to report.
  auto fail = [&](const std::optional<QString>& text) {
    if (!scratch.isEmpty()) QFile::remove(scratch);
    *failure = text;
    return false;
  };
  if (myFileName.isEmpty()) {
    if (!box) {
      const QString chosen = PickImage(nullptr, false);
      if (!chosen.isEmpty()) myFileName = chosen;
    } else {
      scratch = vb::App::Path() + QStringLiteral("/temp.bmp");
      if (!box->pixmap().save(scratch, "BMP")) return fail(QStringLiteral("无法保存图片"));
      myFileName = scratch;
    }
  }
  if (myFileName.isEmpty() || !QFileInfo(myFileName).isFile()) return fail(std::nullopt);
  ado::Recordset rs;
  std::optional<QString> notOpened;
  if (!openRow(rs, &notOpened)) return fail(notOpened);
  ado::Field field = rs.Fields(FieldName);
  if (field.IsNothing()) return fail(QStringLiteral("字段[") + FieldName + QStringLiteral("]不存在"));
  if (!ReadFromFile(field, myFileName, false)) return fail(QStringLiteral("无法读取文件"));
  // The bytes are in the field by now, so the scratch file can go before Update. Clearing the name
  // keeps fail from removing it a second time.
  if (!scratch.isEmpty()) QFile::remove(scratch);
  scratch.clear();
  if (!rs.Update()) return fail(rs.LastError().Description);
  return true;
}

ImageShown ShowImage(const ado::Recordset& rs, const QString& FieldName, QString& myFileName,
                     QLabel* box, ScratchName scratch, QString* failure) {
  const ado::Field field = rs.Fields(FieldName);
  if (field.IsNothing()) {
    *failure = QStringLiteral("字段[") + FieldName + QStringLiteral("]不存在");
    return ImageShown::Failed;
  }
  if (vb::IsNull(field.Value())) return ImageShown::NullField;
  // A name given by the caller is kept; only a blank one is filled in, and the caller gets it back
  // through the reference.
  if (Blank(myFileName)) {
    if (scratch == ScratchName::UniqueInTemp) {
      QDir().mkpath(vb::App::Path() + QStringLiteral("/TEMP"));
      myFileName = myVBFile().NotRepeatFilePath(vb::App::Path() + QStringLiteral("/TEMP/temp.bmp"));
    } else {
      myFileName = vb::App::Path() + QStringLiteral("/temp.bmp");
    }
  }
  WriteToFile(field, myFileName, false);
  if (box && QFileInfo(myFileName).isFile()) {
    QPixmap picture(myFileName);
    if (picture.isNull()) {
      *failure = QStringLiteral("无效的图片");
      return ImageShown::Failed;
    }
    box->setPixmap(picture);
  }
  return ImageShown::Shown;
}

}  // namespace binaryfields
