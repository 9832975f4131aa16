// mkjetdb: builds a database file of the Jet provider from an SQL script.
//
//   mkjetdb [--password <pw> | --password-from <ini> <key>] <script.sql> <output>
//
// The script is UTF-8 or GBK text; a statement ends with a ";" at the end of
// a line, and lines that are only a "--" comment are skipped. The statements
// run in the Jet dialect, in one transaction, on a temporary file beside the
// output that replaces the output only when everything succeeded. The file is
// stamped with the password (given, or read from a settings file so that it
// never appears in build logs).

#include <cstdio>
#include <cstdlib>

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringDecoder>
#include <QStringList>

#include "platform/ado/Connection.h"
#include "platform/ado/JetFile.h"
#include "platform/vb/Ansi.h"

namespace {

int Fail(const QString& message) {
  std::fprintf(stderr, "mkjetdb: %s\n", message.toLocal8Bit().constData());
  return 1;
}

QString DecodeScript(QByteArray bytes) {
  if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
  QStringDecoder utf8(QStringDecoder::Utf8);
  QString text = utf8(bytes);
  if (!utf8.hasError()) return text;
  return vb::ansi::Decode(bytes);
}

QStringList Statements(const QString& script) {
  QStringList out;
  QString current;
  const QStringList lines = script.split(QLatin1Char('\n'));
  for (QString line : lines) {
    if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    const QString trimmed = line.trimmed();
    if (current.isEmpty() && (trimmed.isEmpty() || trimmed.startsWith(QLatin1String("--")))) continue;
    if (trimmed.startsWith(QLatin1String("--"))) continue;
    if (!current.isEmpty()) current += QLatin1Char('\n');
    if (trimmed.endsWith(QLatin1Char(';'))) {
      QString body = line;
      while (!body.isEmpty() && body.back().isSpace()) body.chop(1);
      body.chop(1);
      current += body;
      if (!current.trimmed().isEmpty()) out << current;
      current.clear();
    } else {
      current += line;
    }
  }
  if (!current.trimmed().isEmpty()) out << current;
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  QStringList args;
  for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
  QString password;
  if (!args.isEmpty() && args[0] == QLatin1String("--password") && args.size() >= 2) {
    password = args[1];
    args = args.mid(2);
  } else if (!args.isEmpty() && args[0] == QLatin1String("--password-from") && args.size() >= 3) {
    if (!QFileInfo(args[1]).isFile()) return Fail(QStringLiteral("no settings file %1").arg(args[1]));
    QSettings settings(args[1], QSettings::IniFormat);
    password = settings.value(args[2]).toString();
    if (password.isEmpty()) return Fail(QStringLiteral("%1 has no value for %2").arg(args[1], args[2]));
    args = args.mid(3);
  }
  if (args.size() != 2)
    return Fail(QStringLiteral(
        "usage: mkjetdb [--password <pw> | --password-from <ini> <key>] <script.sql> <output>"));
  const QString scriptPath = args[0], output = args[1];

  QFile script(scriptPath);
  if (!script.open(QIODevice::ReadOnly)) return Fail(QStringLiteral("cannot read %1").arg(scriptPath));
  const QStringList statements = Statements(DecodeScript(script.readAll()));

  const QString temp = output + QStringLiteral(".building");
  QFile::remove(temp);
  QString error;
  if (!ado::jet::CreateDatabaseFile(temp, &error)) return Fail(error);
  {
    ado::Connection db;
    if (!db.Open(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;"
                                "Jet OLEDB:Database password=Null").arg(temp)) ||
        !db.BeginTrans()) {
      QFile::remove(temp);
      return Fail(db.LastError().Description);
    }
    for (qsizetype i = 0; i < statements.size(); ++i) {
      if (!db.Execute(statements[i])) {
        const QString why = db.LastError().Description;
        db.Close();
        QFile::remove(temp);
        return Fail(QStringLiteral("%1: statement %2: %3\n%4")
                        .arg(scriptPath).arg(i + 1).arg(why, statements[i].left(200)));
      }
    }
    if (!db.CommitTrans()) {
      const QString why = db.LastError().Description;
      db.Close();
      QFile::remove(temp);
      return Fail(why);
    }
  }
  if (!password.isEmpty() && !ado::jet::SetDatabasePassword(temp, password, &error)) {
    QFile::remove(temp);
    return Fail(error);
  }
  if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(output).constData()) != 0) {
    QFile::remove(temp);
    return Fail(QStringLiteral("cannot write %1").arg(output));
  }
  return 0;
}
