#pragma once
// Rows of the public-notice view on a fixture project: households each with
// one patch, its survey row (四至), contract (使用期) and certificate (状态).

#include <QString>

#include "tests/registry/ProjectFixture.h"

namespace notice_test {

using testing_support::ProjectFixture;

// One row of 视图_公示表.
struct NoticeRow {
  QString id;  // household, patch, contract and certificate ids derive from it
  QString village;
  QString holder;  // 法定代表人
  QString identity;
  QString group;  // 组社
  QString place;  // 小地名
  QString area;   // "" for NULL
  QString sides;  // 四至
  QString state = QStringLiteral("申请");
  QString years = QStringLiteral("30");
  QString application = QString();
};

inline QString Q(const QString& s) { return ProjectFixture::Q(s); }

inline bool AddNoticeRow(const NoticeRow& r) {
  const QString household = QStringLiteral("H-") + r.id, patch = QStringLiteral("P-") + r.id,
                contract = QStringLiteral("HT-") + r.id, certificate = QStringLiteral("Z-") + r.id;
  if (!ProjectFixture::Exec(
          QStringLiteral("insert into 林户 (编号,嘎查村编号,单位或个人,法定代表人,身份证编号) values (%1,%2,%3,%3,%4)")
              .arg(Q(household), Q(r.village), Q(r.holder), Q(r.identity))))
    return false;
  if (!ProjectFixture::Exec(QStringLiteral("insert into 图斑 (编号,图斑类型,嘎查村编号,组社,小地名,面积,林地种类,"
                                           "一级林种,优势树种,申请编号) values (%1,'面',%2,%3,%4,%5,'有林地',"
                                           "'生态公益林','杨树',%6)")
                                .arg(Q(patch), Q(r.village), Q(r.group), Q(r.place),
                                     r.area.isEmpty() ? QStringLiteral("null") : r.area,
                                     Q(r.application.isEmpty() ? QStringLiteral("SQ-") + r.id : r.application))))
    return false;
  return ProjectFixture::Exec(QStringLiteral("insert into 调查 (图斑编号,四至) values (%1,%2)").arg(Q(patch), Q(r.sides))) &&
         ProjectFixture::Exec(
             QStringLiteral("insert into 合同 (编号,使用期) values (%1,%2)").arg(Q(contract), r.years)) &&
         ProjectFixture::AddCertificate(certificate, r.state) &&
         ProjectFixture::Link(household, patch, 1, certificate, contract);
}

}  // namespace notice_test
