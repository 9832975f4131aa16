/*
 * Runs the common dialogs and lists folders. Each dialog method makes its own frmControl, fills in
 * the settings of its CommonDialog1, shows it and turns what the control then holds into a return
 * value, so nothing carries over between dialogs except the colour that FontDialog stores. The
 * folder methods work without a dialog: they share one sorted listing helper, and SearchDir builds
 * its tree by calling DirDialog at each level.
 */
#include "foundation/VBDialog.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

#include "foundation/frmControl.h"
#include "platform/vb/Interaction.h"

namespace {

bool EndsWithSeparator(const QString& s) {
  return s.endsWith(QLatin1Char('/')) || s.endsWith(QLatin1Char('\\'));
}

// A given `Filter` wins outright. Otherwise "Text" and "txt" give "Text(*.txt)|*.txt", the
// description before the bar and the pattern after it.
QString OpenFilter(const QString& FilterName, const QString& FilterExpand, const QString& Filter) {
  if (!Filter.isEmpty()) return Filter;
  return FilterName + QStringLiteral("(*.") + FilterExpand + QStringLiteral(")|*.") + FilterExpand;
}

QString SaveFilter(const QString& FilterName, const QString& FilterExpand, const QString& Filter) {
  if (!Filter.isEmpty()) return Filter;
  // Without this test an empty extension would produce the pattern "*.", so the name is passed on
  // alone.
  if (FilterExpand.isEmpty()) return FilterName;
  return OpenFilter(FilterName, FilterExpand, Filter);
}

void Prepare(ctl::CommonDialog& d, const QString& filter, const QString& DialogTitle,
             int FilterIndex, const QString& InitDir, const QString& FileName) {
  d.SetFileName(FileName);
  d.SetFilter(filter);
  d.SetDialogTitle(DialogTitle);
  d.SetFilterIndex(FilterIndex);
  d.SetInitDir(InitDir);
}

// The dialog's file name as the open and save dialogs return it.
QString Chosen(const ctl::CommonDialog& d, const QString& FileName) {
  // Compared before trimming, so a preset name with blanks around it still counts as unchanged.
  if (d.FileName() == FileName) return QString();
  return d.FileName().trimmed();
}

// Names of the entries of `dir`, sorted ignoring case, hidden ones left out.
QStringList Entries(const QDir& dir, QDir::Filters kind) {
  QStringList names = dir.entryList(kind | QDir::NoDotAndDotDot, QDir::NoSort);
  // Names that differ only in case compare equal here, and std::sort promises no order between
  // them.
  std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
  });
  return names;
}

}  // namespace

QString VBDialog::OpenDialog(const QString& FilterName, const QString& FilterExpand,
                             const QString& Filter, const QString& DialogTitle, int FilterIndex,
                             const QString& InitDir, const QString& FileName) {
  frmControl host;
  // `d` belongs to `host`, so results must be read from it before the method returns.
  ctl::CommonDialog& d = *host.CommonDialog1;
  Prepare(d, OpenFilter(FilterName, FilterExpand, Filter), DialogTitle, FilterIndex, InitDir, FileName);
  if (!d.ShowOpen()) return QString();
  return Chosen(d, FileName);
}

QStringList VBDialog::OpenDialogMore(const QString& FilterName, const QString& FilterExpand,
                                     const QString& Filter, const QString& DialogTitle,
                                     int FilterIndex, const QString& InitDir,
                                     const QString& FileName) {
  frmControl host;
  ctl::CommonDialog& d = *host.CommonDialog1;
  Prepare(d, OpenFilter(FilterName, FilterExpand, Filter), DialogTitle, FilterIndex, InitDir, FileName);
  // With these flags a multiple selection comes back as one text with NUL between its parts, which
  // is split below.
  d.SetFlags(ctl::cdlOFNExplorer | ctl::cdlOFNAllowMultiselect);
  d.SetMaxFileSize(10240);
  if (!d.ShowOpen()) return {};
  const QString name = d.FileName();
  if (name.isEmpty()) return {};
  const QStringList parts = name.split(QChar(0));
  // A single selected file arrives as its full path, with no separate folder part. Several arrive
  // as "D:/a", "x.txt", "y.txt" and become "D:/a/x.txt" and "D:/a/y.txt".
  if (parts.size() == 1) return parts;
  // The folder first, then the names.
  QString folder = parts.front();
  if (!EndsWithSeparator(folder)) folder += QLatin1Char('/');
  QStringList out;
  for (qsizetype i = 1; i < parts.size(); ++i) out << folder + parts[i];
  return out;
}

QString VBDialog::SaveDialog(const QString& FilterName, const QString& FilterExpand,
                             const QString& Filter, const QString& DialogTitle, int FilterIndex,
                             const QString& InitDir, const QString& FileName) {
  frmControl host;
  ctl::CommonDialog& d = *host.CommonDialog1;
  Prepare(d, SaveFilter(FilterName, FilterExpand, Filter), DialogTitle, FilterIndex, InitDir, FileName);
  if (!d.ShowSave()) return QString();
  return Chosen(d, FileName);
}

qint64 VBDialog::ColorDialog(qint64 OldColor, bool* cancelled) {
  frmControl host;
  ctl::CommonDialog& d = *host.CommonDialog1;
  d.SetColor(OldColor);
  const bool chosen = d.ShowColor();
  if (cancelled) *cancelled = !chosen;
  return chosen ? d.Color() : 0;
}

QFont VBDialog::FontDialog(const QString& FontName, qint64 color, double FontSize, bool FontItalic,
                           bool FontBold, bool FontUnderline, bool FontStrikethru, bool* cancelled) {
  frmControl host;
  ctl::CommonDialog& d = *host.CommonDialog1;
  // The effects flag is what offers underline, strikethrough and colour; the other two list both
  // screen and printer fonts.
  d.SetFlags(ctl::cdlCFScreenFonts | ctl::cdlCFPrinterFonts | ctl::cdlCFEffects);
  d.SetFontName(FontName);
  d.SetFontSize(FontSize);
  d.SetFontItalic(FontItalic);
  d.SetFontBold(FontBold);
  d.SetFontUnderline(FontUnderline);
  d.SetFontStrikethru(FontStrikethru);
  d.SetColor(color);
  const bool chosen = d.ShowFont();
  if (cancelled) *cancelled = !chosen;
  // On a cancel the dialog still holds the arguments.
  QFont f(d.FontName());
  // QFont rejects a point size of 0 or less, so in that case the font keeps its default size.
  if (d.FontSize() > 0) f.setPointSizeF(d.FontSize());
  f.setItalic(d.FontItalic());
  f.setBold(d.FontBold());
  f.setUnderline(d.FontUnderline());
  f.setStrikeOut(d.FontStrikethru());
  mForeColor = d.Color();
  return f;
}

QStringList VBDialog::FileDialog(const QString& Pattern, const QString& Path) {
  const QDir dir(Path);
  // An empty path needs its own test, because QDir takes it as the current directory, which
  // exists.
  if (Path.isEmpty() || !dir.exists()) return {};
  // File-list patterns match as on Windows: ignoring case, "*.*" every file.
  QList<QRegularExpression> patterns;
  for (QString p : Pattern.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    p = p.trimmed();
    // Taken literally, "*.*" would demand a dot and miss a file such as "README".
    if (p == QStringLiteral("*.*")) p = QStringLiteral("*");
    // The converted expression is anchored at both ends, so "*.prj" matches "A.PRJ" but not
    // "a.prj.bak".
    patterns << QRegularExpression(QRegularExpression::wildcardToRegularExpression(p),
                                   QRegularExpression::CaseInsensitiveOption);
  }
  // A pattern text with nothing between its semicolons selects every file.
  if (patterns.isEmpty()) patterns << QRegularExpression(QStringLiteral(".*"));
  QStringList out;
  for (const QString& name : Entries(dir, QDir::Files)) {
    for (const QRegularExpression& re : patterns) {
      if (re.match(name).hasMatch()) {
        out << name;
        // Stops at the first match, so a name that fits two patterns is listed once.
        break;
      }
    }
  }
  return out;
}

QStringList VBDialog::DirDialog(QString& Path, bool* ok) {
  // Changes the caller's text even when the folder turns out to be missing; the results below rely
  // on the separator to join the names.
  if (!EndsWithSeparator(Path)) Path += QLatin1Char('/');
  const QDir dir(Path);
  if (ok) *ok = dir.exists();
  if (!dir.exists()) return {};
  QStringList out;
  for (const QString& name : Entries(dir, QDir::Dirs)) out << Path + name;
  return out;
}

QStringList VBDialog::SearchDir(QString& Path, QStringList list, bool* ok) {
  if (!EndsWithSeparator(Path)) Path += QLatin1Char('/');
  // Lets pending window events run once per folder, so a long search doesn't freeze the windows.
  // Event handlers can therefore run in the middle of a search.
  vb::DoEvents();
  bool here = true;
  const QStringList subs = DirDialog(Path, &here);
  if (ok) *ok = here;
  // Ends the recursion at a folder without subfolders, and also at one that has disappeared since
  // it was listed; `list` comes back as it was.
  if (!here || subs.isEmpty()) return list;
  list << subs;
  // `sub` is a copy because the call appends a separator to its argument, while the collected
  // paths stay without one. If P holds a and b, and a holds a1, the result is P/a, P/b, P/a/a1.
  // The inner calls pass no `ok`, so it reports on the starting folder alone.
  for (QString sub : subs) list = SearchDir(sub, list);
  return list;
}

QString VBDialog::PathDialog(QWidget* meForm) {
  frmControl host;
  ctl::CommonDialog& d = *host.CommonDialog1;
  if (!d.ShowFolder(QStringLiteral("选择目录："), meForm)) return QString();
  QString path = d.FileName();
  // Only the text before the first NUL is the folder.
  const qsizetype nul = path.indexOf(QChar(0));
  if (nul >= 0) path.truncate(nul);
  // Tested before the separator is added, since an empty text would otherwise turn into "/", the
  // root folder.
  if (path.isEmpty()) return QString();
  // A root ("D:/", "/") already ends with its separator.
  if (!EndsWithSeparator(path)) path += QLatin1Char('/');
  return path;
}

VBDialog& myVBDialog() {
  // All callers share this object, so ForeColor holds the colour of whichever FontDialog or
  // SetForeColor call came last.
  static VBDialog instance;
  return instance;
}
