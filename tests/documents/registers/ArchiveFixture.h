/*
 * Fills the database of a fixture project with SQL inserts into 地区管理 and 林户 and tells through one
 * bool whether they all went in. Make writes the regions first and the households after them, and
 * returns false when the project is not ready or an insert fails. The two insert helpers are
 * static and run through ProjectFixture's static Exec, so a test can add further households once
 * Make has succeeded.
 */
#pragma once
// A county of two townships for the property-archive tests: 红山镇 with the
// villages 一村 and 二村, 新城镇 with 三村, each region with its archive
// number, and households of the year 2023 (one of 2022, one whose 文件日期
// is not a date) with their archive fields.

#include <QString>

#include "tests/registry/ProjectFixture.h"

namespace archive_test {

using testing_support::ProjectFixture;
using testing_support::UserContextScope;

// The codes nest by prefix: six digits for the county, eight for a township, ten for a village.
// 1501020101 starts with 15010201, so 一村 lies in 红山镇.
inline const QString kCounty = QStringLiteral("150102");
inline const QString kTown1 = QStringLiteral("15010201"), kTown2 = QStringLiteral("15010202");
inline const QString kV1 = QStringLiteral("1501020101"), kV2 = QStringLiteral("1501020102"),
                     kV3 = QStringLiteral("1501020201");

class ArchiveCounty {
 public:
  ArchiveCounty() : mContext(QStringLiteral("经办人"), kCounty, QStringLiteral("松山区")) {}

  bool Make() {
    if (!f.Ready()) return false;
    // The && chain stops at the first insert that fails. left(4) of the county code gives 1501,
    // the region above the county.
    bool ok = Region(kCounty, QStringLiteral("松山区"), QStringLiteral("QX-01")) &&
              Region(kCounty.left(4), QStringLiteral("赤峰市"), QString()) &&
              Region(kTown1, QStringLiteral("红山镇"), QStringLiteral("XZ-01")) &&
              Region(kTown2, QStringLiteral("新城镇"), QStringLiteral("XZ-02")) &&
              Region(kV1, QStringLiteral("一村"), QStringLiteral("CUN-11")) &&
              Region(kV2, QStringLiteral("二村"), QStringLiteral("CUN-12")) &&
              Region(kV3, QStringLiteral("三村"), QString());
    ok = ok && Household(QStringLiteral("H1"), kV1, QStringLiteral("巴特尔"), 1, QStringLiteral("2023-05-06"), 4,
                         QStringLiteral("一组"));
    ok = ok && Household(QStringLiteral("H2"), kV1, QStringLiteral("乌云"), 2, QStringLiteral("2023-05-07"), 5,
                         QStringLiteral("二组"));
    ok = ok && Household(QStringLiteral("H3"), kV2, QStringLiteral("其木格"), 1, QStringLiteral("2023-06-01"), 4,
                         QStringLiteral("三组"));
    // This date still begins with 2023 although it is no date, so the household can count for the
    // year while its date column stays empty.
    ok = ok && Household(QStringLiteral("H4"), kV3, QStringLiteral("那仁"), 1, QStringLiteral("2023年某日"), 3,
                         QStringLiteral("四组"));
    ok = ok && Household(QStringLiteral("H5"), kV1, QStringLiteral("旧户"), 3, QStringLiteral("2022-01-01"), 4,
                         QStringLiteral("一组"));
    return ok;
  }

  static bool Region(const QString& code, const QString& name, const QString& archive) {
    // An empty archive number is stored as SQL null, not as an empty text.
    return ProjectFixture::Exec(QStringLiteral("insert into 地区管理 (编号,名称,档案编号) values (%1,%2,%3)")
                                    .arg(ProjectFixture::Q(code), ProjectFixture::Q(name),
                                         archive.isEmpty() ? QStringLiteral("null") : ProjectFixture::Q(archive)));
  }
  static bool Household(const QString& id, const QString& village, const QString& name, int number,
                        const QString& date, int pages, const QString& group) {
    return ProjectFixture::Exec(
        QStringLiteral("insert into 林户 (编号,嘎查村编号,单位或个人,文件编号,文件日期,文件页数,组社) "
                       "values (%1,%2,%3,%4,%5,%6,%7)")
            .arg(ProjectFixture::Q(id), ProjectFixture::Q(village), ProjectFixture::Q(name))
            .arg(number)
            .arg(ProjectFixture::Q(date))
            .arg(pages)
            .arg(ProjectFixture::Q(group)));
  }

  // Declared before mContext, so the project is built before the user context and destroyed after
  // it.
  ProjectFixture f;

 private:
  UserContextScope mContext;
};

}  // namespace archive_test
