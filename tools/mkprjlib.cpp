// mkprjlib: writes the coordinate-system library of the program.
//
//   mkprjlib <CoordinateSystem folder>
//   mkprjlib --fixed <code> <file.prj>
//
// The first form writes one ".prj" per predefined system into the folders
// GeoCoordSys (the geographic systems) and ProjCoordSys (Beijing 1954,
// Xian 1980 and CGCS2000 Gauss-Kruger zones of 3 and 6 degrees, with and
// without the zone prefix, and the WGS 84 UTM zones of China), named
// "<name> [<EPSG code>].prj". Files of earlier runs that are no longer in the
// list are removed, so the folders hold exactly the library. The second form
// writes the one system of an EPSG code (the fixed files under Model).
//
// Every file is read back and must give a system equal to the one written,
// and no two files of the library may hold equal systems; otherwise the tool
// fails, so a library that cannot name its own files is never shipped.

#include <cstdio>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringList>

#include "platform/mo/CoordSys.h"

namespace {

int Fail(const QString& message) {
  std::fprintf(stderr, "mkprjlib: %s\n", message.toLocal8Bit().constData());
  return 1;
}

mo::CoordSys System(int code) {
  mo::GeoCoordSys g;
  if (g.SetType(code)) return g;
  mo::ProjCoordSys p;
  if (p.SetType(code)) return p;
  return mo::CoordSys();
}

// "CGCS2000 / 3-degree Gauss-Kruger zone 38 [4526]" -> the file name
// "CGCS2000 3-degree Gauss-Kruger zone 38 [4526].prj".
QString FileName(const QString& entry) {
  QString name = entry;
  name.replace(QStringLiteral(" / "), QStringLiteral(" "));
  name.replace(QLatin1Char('/'), QLatin1Char('-'));
  name.replace(QLatin1Char('\\'), QLatin1Char('-'));
  return name + QStringLiteral(".prj");
}

int CodeOf(const QString& entry) {
  const int open = entry.lastIndexOf(QLatin1Char('['));
  const int close = entry.lastIndexOf(QLatin1Char(']'));
  if (open < 0 || close < open) return 0;
  return entry.mid(open + 1, close - open - 1).toInt();
}

// Writes cs to path and checks that it reads back as an equal system.
bool WriteChecked(const mo::CoordSys& cs, const QString& path, QString* error) {
  QString e;
  if (!cs.Export(path, &e)) {
    *error = path + QStringLiteral(": ") + e;
    return false;
  }
  const mo::CoordSys back = mo::ReadCoordSysFile(path, &e);
  if (!mo::CompareCoordSys(cs, back)) {
    *error = path + QStringLiteral(": reads back as another system ") + back.Name() + e;
    return false;
  }
  return true;
}

struct Written {
  QString path;
  mo::CoordSys cs;
};

int WriteFolder(const QString& folder, mo::Strings::List list, QList<Written>* all) {
  if (!QDir().mkpath(folder)) return Fail(QStringLiteral("cannot create ") + folder);
  mo::Strings entries;
  entries.Fill(list);
  if (entries.Count() == 0) return Fail(QStringLiteral("no predefined systems for ") + folder);
  QSet<QString> names;
  for (int i = 0; i < entries.Count(); ++i) {
    const QString entry = entries.Item(i);
    const mo::CoordSys cs = System(CodeOf(entry));
    if (cs.IsNothing()) return Fail(QStringLiteral("unknown system ") + entry);
    const QString name = FileName(entry);
    const QString path = folder + QLatin1Char('/') + name;
    QString error;
    if (!WriteChecked(cs, path, &error)) return Fail(error);
    names.insert(name);
    all->append({path, cs});
  }
  // Files of earlier runs that the list no longer holds.
  const QStringList present = QDir(folder).entryList({QStringLiteral("*.prj")}, QDir::Files);
  for (const QString& f : present)
    if (!names.contains(f)) QFile::remove(folder + QLatin1Char('/') + f);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && QString::fromLocal8Bit(argv[1]) == QLatin1String("--fixed")) {
    const mo::CoordSys cs = System(QString::fromLocal8Bit(argv[2]).toInt());
    if (cs.IsNothing()) return Fail(QStringLiteral("unknown code ") + QString::fromLocal8Bit(argv[2]));
    QString error;
    if (!WriteChecked(cs, QString::fromLocal8Bit(argv[3]), &error)) return Fail(error);
    return 0;
  }
  if (argc != 2) {
    std::fprintf(stderr, "usage: mkprjlib <CoordinateSystem folder>\n"
                         "       mkprjlib --fixed <code> <file.prj>\n");
    return 2;
  }
  const QString root = QString::fromLocal8Bit(argv[1]);
  QList<Written> all;
  if (int rc = WriteFolder(root + QStringLiteral("/GeoCoordSys"), mo::Strings::List::GeoCoordSys, &all))
    return rc;
  if (int rc = WriteFolder(root + QStringLiteral("/ProjCoordSys"), mo::Strings::List::ProjCoordSys, &all))
    return rc;
  // A system is named after the first file that equals it: two equal files
  // would leave the second without its name.
  for (qsizetype i = 0; i < all.size(); ++i)
    for (qsizetype j = i + 1; j < all.size(); ++j)
      if (mo::CompareCoordSys(all[i].cs, all[j].cs))
        return Fail(all[i].path + QStringLiteral(" and ") + all[j].path + QStringLiteral(" hold equal systems"));
  std::printf("mkprjlib: %d coordinate systems in %s\n", int(all.size()), root.toLocal8Bit().constData());
  return 0;
}
