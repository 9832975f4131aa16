#pragma once
// Rows of the register views on a fixture project: a household with one
// patch, its survey row (四至), contract (登记类型, the four rights, term,
// materials) and certificate (字号, 发证日期, 状态).

#include <QString>

#include "tests/registry/ProjectFixture.h"

namespace register_test {

using testing_support::ProjectFixture;

struct RegisterRow {
  QString id = QString();  // household, patch, contract and certificate ids derive from it
  QString village = QString();
  QString holder = QString();
  QString identity = QString();
  QString number = QStringLiteral("1");  // 小班号 ("" for NULL)
  QString area = QStringLiteral("1.5");  // "" for NULL
  QString trees = QStringLiteral("集体");  // 林木权属
  QString land = QStringLiteral("有林地");  // 林地种类
  QString state = QStringLiteral("正常");
  QString certificate = QString();  // 林权证字号
  QString issued = QString();  // 发证日期, "yyyy-MM-dd" or ""
  QString sides = QString();  // 四至
  QString rights = QStringLiteral("是是否是");  // 林地所有权, 林地使用权, 森林或林木所有权, 森林或林木使用权
  QString household = QString();  // another row's id: the patch belongs to that row's household
};

inline QString Q(const QString& s) { return ProjectFixture::Q(s); }
inline QString OrNull(const QString& s) { return s.isEmpty() ? QStringLiteral("null") : s; }
inline QString DateOrNull(const QString& s) { return s.isEmpty() ? QStringLiteral("null") : Q(s + QStringLiteral(" 00:00:00")); }

inline bool AddRegisterRow(const RegisterRow& r) {
  const QString household = QStringLiteral("H-") + (r.household.isEmpty() ? r.id : r.household),
                patch = QStringLiteral("P-") + r.id, contract = QStringLiteral("HT-") + r.id,
                certificate = QStringLiteral("Z-") + r.id;
  if (r.household.isEmpty() &&
      !ProjectFixture::Exec(QStringLiteral("insert into 林户 (编号,嘎查村编号,单位或个人,身份证编号,通讯地址,备注) "
                                           "values (%1,%2,%3,%4,'红山路1号','备注')")
                                .arg(Q(household), Q(r.village), r.holder.isEmpty() ? QStringLiteral("null") : Q(r.holder),
                                     Q(r.identity))))
    return false;
  if (!ProjectFixture::Exec(QStringLiteral("insert into 图斑 (编号,图斑类型,嘎查村编号,小班号,面积,林木权属,林地权属,林地种类,"
                                           "一级林种,优势树种,座落,小地名,造林年度,株数,工程类别,申请编号) values "
                                           "(%1,'面',%2,%3,%4,%5,'集体',%6,'生态公益林','杨树','北山','南坡',2008,120,"
                                           "'三北',%7)")
                                .arg(Q(patch), Q(r.village), OrNull(r.number), OrNull(r.area), Q(r.trees), Q(r.land),
                                     Q(QStringLiteral("SQ-") + r.id))))
    return false;
  auto yes = [&](int i) { return Q(r.rights.mid(i, 1)); };
  return ProjectFixture::Exec(QStringLiteral("insert into 调查 (图斑编号,四至) values (%1,%2)").arg(Q(patch), Q(r.sides))) &&
         ProjectFixture::Exec(QStringLiteral("insert into 合同 (编号,登记类型,林地所有权,林地使用权,森林或林木所有权,"
                                             "森林或林木使用权,使用期,使用止期,主要材料,受理日期) values "
                                             "(%1,'初始',%2,%3,%4,%5,30,%6,'身份证',%7)")
                                  .arg(Q(contract), yes(0), yes(1), yes(2), yes(3),
                                       DateOrNull(QStringLiteral("2038-12-31")), DateOrNull(QStringLiteral("2009-05-03")))) &&
         ProjectFixture::Exec(QStringLiteral("insert into 林权证 (编号,状态,林权证字号,发证日期) values (%1,%2,%3,%4)")
                                  .arg(Q(certificate), Q(r.state),
                                       r.certificate.isEmpty() ? QStringLiteral("null") : Q(r.certificate),
                                       DateOrNull(r.issued))) &&
         ProjectFixture::Link(household, patch, 1, certificate, contract);
}

}  // namespace register_test
