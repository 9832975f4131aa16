#pragma once
// CountyGenerator: builds a synthetic county project through the system's own
// code, for benchmarks and demonstrations. The project folder is made from the
// templates as 新建工程 makes it; then regions, households with names and
// identity-card numbers, patches inside the county's outline in 旗县界线: the
// cells of a gap-free planar partition of its boundary box that lie inside,
// those across the outline cut at it (features of 林区.shp with their 图斑 and
// 调查 rows),
// link rows, certificates and contracts by regrouping each household, and
// some certificates moved on through their life. Everything follows from the
// seed; only the ids and dates the regroup itself makes differ between runs.

#include <QString>
#include <functional>
#include <vector>

namespace county {

struct Phase {
  QString name;
  double seconds = 0;
};

struct Options {
  QString folder;               // the project folder to make (replaced when it holds files)
  int households = 1000;
  quint64 seed = 20240601;
  QString county = QStringLiteral("990101");
  QString model;                // the Model folder of the templates; "" = the program's own
  std::function<void(const Phase&)> finished;  // called as each step ends
};

// Makes the project; "" on success, else what failed. `phases` receives the
// time of each step. The last step leaves the county as 设置小班四至 and
// 同步属性 would: it needs what the program reads at its start (the system
// database, the layer standards and the export coordinate system).
QString Generate(const Options& options, std::vector<Phase>* phases = nullptr);

// The GB 11643 check character of the first 17 digits of an identity-card
// number.
QChar IdentityCheckDigit(const QString& first17);
// Whether `id` is 18 characters whose last is the check character of the rest.
bool IdentityCardValid(const QString& id);

}  // namespace county
