#pragma once
// The whole file set of one shapefile layer (.dbf, .sbn, .sbx, .shp, .shx,
// the layer symbol file .xml, .prj, .gcx and the code page .cpg, in that
// order), copied, deleted or created together so that a layer never travels
// without its indexes, coordinate system, symbols and code page. Callers
// make a new object for each use.
//
// The base path of a layer is its path without the extension of its file
// name: "D:/a.b/roads.shp" and "D:/a.b/roads" both give "D:/a.b/roads" ("/"
// or "\" separate folders). Existing files of a set are found without regard
// to the case of their names.

#include <QObject>
#include <QString>
#include <QStringList>

class MoShapFile : public QObject {
  Q_OBJECT

 public:
  explicit MoShapFile(QObject* parent = nullptr) : QObject(parent) {}

  // Copies each file of the set of `FilePath1` that exists to the base path
  // of `FilePath2`, replacing a target file of the same extension and
  // leaving the target's other files alone. True when every copy succeeded
  // (also when there was nothing to copy); the first failing copy stops with
  // False and keeps the files copied before it.
  bool CopyShap(const QString& FilePath1, const QString& FilePath2);
  // Deletes each file of the set that exists, in the set's order; a
  // read-only file is not deleted and fails. True when nothing failed; the
  // first failure stops with False and keeps the later files.
  bool DeleteShap(const QString& FilePath);
  // Creates an empty layer at `path` (shape type 21 point, 22 line, 23
  // polygon) with one text field of length 50 for each name in `Fields`,
  // after raising CreateButtonClick, and creates its folder level by level.
  // False when a handler cancels, the folder cannot be opened or the layer
  // cannot be created (for example it exists already).
  bool CreateShap(const QString& path, const QStringList& Fields, int ShapType);

  // Copies the bytes of `from` over `to`, which is replaced when it exists; a
  // file onto itself is left alone. A target that cannot be opened for
  // writing (read-only, locked, a missing folder) or a short write fails.
  static bool CopyFileOver(const QString& from, const QString& to);
  // The base path of a layer path (see the top of this file).
  static QString BasePath(const QString& path);
  // The extensions of a file set, in the order every operation handles them.
  static const QStringList& Extensions();

 Q_SIGNALS:
  // Raised by CreateShap before anything is created, with the layer name
  // (the file name without extension), the shape type and isRun = true.
  // Connect directly: a handler may change the name and the type that are
  // created, and sets isRun to false to cancel.
  void CreateButtonClick(QString& name, int& ShapType, bool& isRun);
};
