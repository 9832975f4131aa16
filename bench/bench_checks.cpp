// The attribute check and a batch "修改" on a synthetic county (run through
// bench/bench-checks.sh, which copies the county's project database, so that
// the county itself is never written):
//   check   属性检查's 开始检查: every step of the check read and put into the
//           error list, beside the peer: the same statements through the
//           SQLite C API (prepared, every row's two columns copied out);
//   modify  批量设置=>注记's 修改 of 10,000 checked patches, beside the peer:
//           the same 10,000 UPDATEs prepared once in one transaction.
// Ours and the peer alternate, ROUNDS rounds each; the best of each and the
// ratio ours / peer are printed.
//
// Usage: bench_checks <project database> [rounds]

#include <sqlite3.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>
#include <cstdio>
#include <functional>

#include "checks/AttributeCheck.h"
#include "checks/frmCheckRong.h"
#include "checks/frmCheckRongBatch.h"
#include "data/Settings.h"
#include "data/UserContext.h"
#include "data/VBDbOper.h"
#include "platform/ctl/ListView.h"
#include "platform/vb/Interaction.h"

namespace {

// Every box answered Yes/OK and written to stderr (a benchmark has no user).
struct Yes : vb::Responder {
  int MsgBox(const QString& prompt, int buttons, const QString&) override {
    if (!prompt.startsWith(QStringLiteral("确定要修复")))
      std::fprintf(stderr, "message: %s\n", qPrintable(prompt));
    return (buttons & 7) == vb::vbYesNo ? vb::vbYes : vb::vbOK;
  }
  QString InputBox(const QString&, const QString&, const QString&, bool* cancelled) override {
    *cancelled = true;
    return {};
  }
};

double Ms(const std::function<void()>& f) {
  QElapsedTimer t;
  t.start();
  f();
  return t.nsecsElapsed() / 1e6;
}

// The peer: statements on the file through the C API.
struct Peer {
  sqlite3* db = nullptr;
  explicit Peer(const QByteArray& path) { sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE, nullptr); }
  ~Peer() { sqlite3_close(db); }
  // Reads the rows, copying the two columns out; the number of rows.
  long Read(const char* sql) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) return -1;
    long n = 0;
    std::vector<std::pair<std::string, std::string>> rows;
    while (sqlite3_step(st) == SQLITE_ROW) {
      const auto text = [st](int i) {
        const unsigned char* t = sqlite3_column_text(st, i);
        return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
      };
      rows.emplace_back(text(0), text(1));
      ++n;
    }
    sqlite3_finalize(st);
    return n;
  }
  bool Update(const std::vector<QByteArray>& ids, const char* value) {
    sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "update 图斑 set 注记=? where 编号=?", -1, &st, nullptr);
    for (const QByteArray& id : ids) {
      sqlite3_bind_text(st, 1, value, -1, SQLITE_STATIC);
      sqlite3_bind_text(st, 2, id.constData(), int(id.size()), SQLITE_STATIC);
      sqlite3_step(st);
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    return sqlite3_exec(db, "commit", nullptr, nullptr, nullptr) == SQLITE_OK;
  }
};

// The check's statements as the peer runs them: the four fixed checks and,
// for each dictionary pair, the rows outside its values (as text literals).
long PeerCheck(Peer& peer) {
  long n = peer.Read(
      "select 编号,嘎查村编号 from 图斑 where 嘎查村编号 is null or 嘎查村编号 not in "
      "(select 编号 from 地区管理 where length(编号)=10)");
  n += peer.Read("select 编号,使用起期 from 合同 where 使用起期 is null");
  n += peer.Read("select 编号,使用止期 from 合同 where 使用止期 is null");
  n += peer.Read("select 编号,使用期 from 合同 where 使用期 is null or 使用期=0");
  for (const auto& [table, field] : AttributeCheck::Pairs()) {
    ado::Recordset rs;
    myDbProject().Query(QStringLiteral("select 值 from 字段值 where 表格=? and 字段=?"), {table, field}, rs, false);
    QStringList values;
    for (; !rs.Eof(); rs.MoveNext()) values << VBDbOper::TextLiteral(rs.Fields(0).Value().toString());
    if (values.isEmpty()) continue;
    const QString key = AttributeCheck::KeyOf(table);
    const QString sql = QStringLiteral("select [%1],[%2] from [%3] where [%2] is null or [%2] not in (%4)")
                            .arg(key, field, table, values.join(QLatin1Char(',')));
    n += peer.Read(sql.toUtf8().constData());
  }
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  // The program folder of the build: its settings hold the database password.
  qputenv("TARVOKIN_HOME", TARVOKIN_BIN_DIR);
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_checks <project database> [rounds]\n");
    return 2;
  }
  const QString path = QString::fromLocal8Bit(argv[1]);
  const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 5;
  Yes yes;
  vb::SetResponder(&yes);
  myUnitCode() = QStringLiteral("990101");
  myUserRole() = QStringLiteral("经办人");
  if (!myDbProject().OpenDataBaseAccess(path, mySettings().DatabasePassword(), true)) return 1;
  Peer peer(path.toLocal8Bit());

  // ---- the check -------------------------------------------------------------
  frmCheckRong* check = frmCheckRong::ShowFor(nullptr, nullptr, MapWindowLink{});
  double ours = 1e300, theirs = 1e300;
  long peerRows = 0;
  for (int r = 0; r < rounds; ++r) {
    ours = std::min(ours, Ms([&] { check->loadInfo(); }));
    theirs = std::min(theirs, Ms([&] { peerRows = PeerCheck(peer); }));
  }
  std::printf("check    ours %8.1f ms (%d rows)   peer %8.1f ms (%ld rows)   ratio %.2f\n", ours,
              check->ListView1->ListItems().Count(), theirs, peerRows, ours / theirs);

  // ---- a batch 修改 of 10,000 patches -----------------------------------------
  frmCheckRongBatch* batch =
      frmCheckRongBatch::ShowFor(QStringLiteral("frmCheckRong2"), nullptr, nullptr, MapWindowLink{});
  batch->loadInfo();
  ctl::ListItems& items = batch->ListView1->ListItems();
  const int n = std::min(10000, items.Count());
  std::vector<QByteArray> ids;
  for (int i = 1; i <= n; ++i) {
    items.Item(i).SetChecked(true);
    ids.push_back(items.Item(i).Tag().toString().toUtf8());
  }
  auto* text = qobject_cast<QLineEdit*>(batch->Editors[0]);
  ours = theirs = 1e300;
  for (int r = 0; r < rounds; ++r) {
    text->setText(QStringLiteral("注记%1").arg(r));
    ours = std::min(ours, Ms([&] { batch->Command4_Click(); }));
    theirs = std::min(theirs, Ms([&] { peer.Update(ids, "对照"); }));
  }
  std::printf("modify   ours %8.1f ms (%d patches)   peer %8.1f ms   ratio %.2f\n", ours, n, theirs, ours / theirs);
  delete batch;
  delete check;
  myDbProject().CloseDataBase();
  return 0;
}
