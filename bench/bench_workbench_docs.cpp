// Registration documents of the conversion workbench: `make FOLDER N` writes
// N contract documents through our docx layer (a title, three head lines and
// a patch table of 8 to 15 lines); `read FOLDER` reads every .docx of the
// folder as the contract pass does (title, head values, the patch lines of
// table 1 up to the first empty third cell) and prints the time in ms and a
// checksum of what it read. bench/bench-workbench-docs.sh runs it beside
// python3-docx.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <cstdio>

#include "import/workbench/RegistrationDocs.h"
#include "platform/office/Document.h"

namespace {

int Make(const QString& folder, int n) {
  QDir().mkpath(folder);
  for (int i = 0; i < n; ++i) {
    office::Document d;
    d.New();
    d.TypeText(i % 2 ? QStringLiteral("林地家庭承包合同") : QStringLiteral("林地其他方式承包合同"));
    d.AppendParagraph(QStringLiteral("[2008]第%1号").arg(i + 1));
    d.AppendParagraph(QStringLiteral("发包方（甲方）：红旗村%1 法定代表人：李四").arg(i % 37));
    d.AppendParagraph(QStringLiteral("承包方（乙方）：张三%1").arg(i));
    const int lines = 8 + i % 8;
    d.AppendTable(lines + 3, 4);
    const QStringList head{QStringLiteral("序号"), QStringLiteral("小地名"), QStringLiteral("小班号"), QStringLiteral("面积")};
    for (int c = 0; c < 4; ++c) {
      d.SelectCell(1, 1, c + 1);
      d.TypeText(head[c]);
    }
    for (int r = 3; r < lines + 3; ++r) {
      const QStringList cells{QString::number(r - 2), QStringLiteral("东沟%1").arg(r), QStringLiteral("%1").arg(100 + r),
                              QStringLiteral("%1.5").arg(r)};
      for (int c = 0; c < 4; ++c) {
        d.SelectCell(1, r, c + 1);
        d.TypeText(cells[c]);
      }
    }
    d.AppendParagraph(QStringLiteral("本合同一式三份。"));
    if (!d.SaveAs(QStringLiteral("%1/%2.docx").arg(folder).arg(i, 5, 10, QLatin1Char('0')))) return 1;
  }
  return 0;
}

int Read(const QString& folder) {
  const QStringList files = QDir(folder).entryList({QStringLiteral("*.docx")}, QDir::Files, QDir::Name);
  QElapsedTimer t;
  t.start();
  qint64 sum = 0;
  int docs = 0;
  for (const QString& name : files) {
    workbench::RegistrationDocument doc;
    if (!doc.Open(folder + QLatin1Char('/') + name)) continue;
    if (!workbench::IsContractTitle(workbench::CleanText(doc.LineText(1)))) continue;
    ++docs;
    sum += workbench::TextBetween(doc.LineText(2), QStringLiteral("]"), QString()).size();
    sum += workbench::TextBetween(doc.LineText(3), QStringLiteral("发包方（甲方）："), QStringLiteral("法定代表人：")).size();
    sum += workbench::TextBetween(doc.LineText(4), QStringLiteral("承包方（乙方）："), QString()).size();
    for (int row = 3;; ++row) {
      const QString third = doc.TableCellText(1, row, 3);
      if (third.isEmpty()) break;
      sum += doc.TableCellText(1, row, 2).size() + third.size() + doc.TableCellText(1, row, 4).size();
    }
  }
  std::printf("%lld ms %d documents checksum %lld\n", static_cast<long long>(t.elapsed()), docs,
              static_cast<long long>(sum));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList a = app.arguments();
  if (a.size() >= 4 && a[1] == QLatin1String("make")) return Make(a[2], a[3].toInt());
  if (a.size() >= 3 && a[1] == QLatin1String("read")) return Read(a[2]);
  std::fprintf(stderr, "usage: bench_workbench_docs make FOLDER N | read FOLDER\n");
  return 2;
}
