#pragma once
// Contracts on the registry's test project: a household of a village with
// one contract on a number of patches (each with its 调查 row), the values
// of the contract given by column.

#include <QMap>
#include <QString>
#include <QVariant>
#include <vector>

#include "tests/registry/ProjectFixture.h"

namespace testing_support {

class ContractFixture : public ProjectFixture {
 public:
  ContractFixture() {
    if (Ready()) mVillage = AddVillage(QStringLiteral("1501020301"), QStringLiteral("东风嘎查"), QStringLiteral("红山镇"));
  }
  bool VillageReady() const { return Ready() && mVillage; }

  // Household `household` (holder, identity card) of `village` with the
  // contract `id` of `form` on one patch per area ("" for an empty area).
  static bool AddContract(const QString& id, const QString& household, const QString& holder,
                          const QString& idCard, const QString& form, const std::vector<QString>& areas,
                          const QMap<QString, QString>& values = {},
                          const QString& village = QStringLiteral("1501020301")) {
    if (!Exec(QStringLiteral("insert into 林户 (编号,嘎查村编号,单位或个人,身份证编号) values (%1,%2,%3,%4)")
                  .arg(Q(household), Q(village), Q(holder), Q(idCard))))
      return false;
    const QString certificate = id + QStringLiteral("-证");
    if (!AddCertificate(certificate, QStringLiteral("申请"))) return false;
    if (!Exec(QStringLiteral("insert into 合同 (编号,合同形式) values (%1,%2)").arg(Q(id), Q(form)))) return false;
    for (auto it = values.begin(); it != values.end(); ++it)
      if (!Exec(QStringLiteral("update 合同 set %1=%2 where 编号=%3").arg(it.key(), Q(it.value()), Q(id))))
        return false;
    for (int i = 0; i < int(areas.size()); ++i) {
      const QString patch = id + QStringLiteral("-") + QString::number(i + 1);
      if (!AddPatch(household, patch, i + 1, village, QStringLiteral("集体"), QStringLiteral("个人"))) return false;
      const QString area = areas[size_t(i)].isEmpty() ? QStringLiteral("Null") : areas[size_t(i)];
      if (!Exec(QStringLiteral("update 图斑 set 小地名=%1,面积=%2,树种组成=%3 where 编号=%4")
                    .arg(Q(QStringLiteral("小地") + QString::number(i + 1)), area, Q(QStringLiteral("10杨")), Q(patch))) ||
          !Exec(QStringLiteral("update 调查 set 四至=%1 where 图斑编号=%2")
                    .arg(Q(QStringLiteral("东至路") + QString::number(i + 1)), Q(patch))) ||
          !Exec(QStringLiteral("update 林户图斑 set 林权证编号=%1,合同编号=%2 where 图斑编号=%3")
                    .arg(Q(certificate), Q(id), Q(patch))))
        return false;
    }
    return true;
  }

 private:
  bool mVillage = false;
};

}  // namespace testing_support
