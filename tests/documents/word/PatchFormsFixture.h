#pragma once
// A project of four polygon patches for the forms of one patch and the
// neighbour sketch: P1 (100 by 100 at the origin) of household 张三 with its
// contract, certificate and survey row; P2 east of it, touching, of 李四
// (legal representative 李四代表); P3 north of it, touching, without a survey
// row (so in no view); P4 far off. Documents that the forms hand to the user
// are recorded, not opened.

#include <QUrl>
#include <memory>

#include "platform/win/Shell.h"
#include "tests/registry/ProjectFixture.h"

namespace testing_support {

class PatchFormsFixture {
 public:
  PatchFormsFixture() {
    mBefore = win::SetShellHandler([this](const QUrl& url) {
      Opened << url.toLocalFile();
      return true;
    });
    project = std::make_unique<ProjectFixture>();
    mReady = project->Ready() && Fill();
  }
  ~PatchFormsFixture() { win::SetShellHandler(mBefore); }
  bool Ready() const { return mReady; }

  std::unique_ptr<ProjectFixture> project;
  QStringList Opened;  // documents handed to the desktop

 private:
  bool Fill() {
    using F = ProjectFixture;
    const QString village = QStringLiteral("9901010101");
    bool ok = F::AddVillage(village, QStringLiteral("一村"), QStringLiteral("甲镇"));
    ok = ok && F::Exec(QStringLiteral(
                   "insert into 林户 (编号,嘎查村编号,单位或个人,法定代表人,身份证编号,通讯地址) values "
                   "('H1','9901010101','张三','张三代表','150102197001010011','甲镇一村1号'),"
                   "('H2','9901010101','李四','李四代表','150102197001010022','甲镇一村2号')"));
    ok = ok && F::Exec(QStringLiteral(
                   "insert into 合同 (编号,合同形式,登记类型,林地所有权,林地使用权,森林或林木所有权,森林或林木使用权,"
                   "林地所有权权利人,林地使用权权利人,森林或林木所有权权利人,森林或林木使用权权利人,使用期,使用止期,"
                   "权利依据,证明文件名,证明文件号) values "
                   "('C1','家庭承包形式','变更','是','否','是','是','一村集体','张三使用','张三林木','张三经营',70,"
                   "'2095-03-07','承包合同书依据','林地承包合同','HT-2024-01'),"
                   "('C2','其它承包形式','初始','是','是','是','是','一村集体','李四','李四','李四',30,'2055-01-01',"
                   "'','','')"));
    ok = ok && F::Exec(QStringLiteral(
                   "insert into 林权证 (编号,状态,林权证字号) values ('Z1','正常','2025_58'),('Z2','正常','2025_59')"));
    ok = ok && F::Exec(QStringLiteral(
                   "insert into 图斑 (编号,图斑类型,嘎查村编号,小地名,座落,面积,株数,一级林种,二级林种,起源,优势树种,"
                   "树种组成,造林年度,调查方法,调查人,调查时间,备注,小班号,申请编号,林地种类) values "
                   "('P1','面','9901010101','东山','东山坡',12.5,300,'防护林','水土保持林','人工','樟子松','10樟',"
                   "2001,'实测','王调查','2024-05-06','示例备注',7,'SQ2024001','有林地'),"
                   "('P2','面','9901010101','西沟','西沟',3,0,'','','','','',0,'','','','',8,'',''),"
                   "('P3','面','9901010101','北梁','北梁',4,0,'','','','','',0,'','','','',9,'',''),"
                   "('P4','面','9901010101','远山','远山',5,0,'','','','','',0,'','','','',10,'','')"));
    ok = ok && F::Exec(QStringLiteral(
                   "insert into 调查 (图斑编号,海拔高,平均年龄) values ('P1',1234,23),('P2',0,0),('P4',0,0)"));
    ok = ok && F::Link(QStringLiteral("H1"), QStringLiteral("P1"), 1, QStringLiteral("Z1"), QStringLiteral("C1"));
    ok = ok && F::Link(QStringLiteral("H2"), QStringLiteral("P2"), 1, QStringLiteral("Z2"), QStringLiteral("C2"));
    ok = ok && F::Link(QStringLiteral("H2"), QStringLiteral("P3"), 2, QStringLiteral("Z2"), QStringLiteral("C2"));
    ok = ok && F::Link(QStringLiteral("H2"), QStringLiteral("P4"), 3, QStringLiteral("Z2"), QStringLiteral("C2"));
    ok = ok && project->AddPolygonFeature(QStringLiteral("P1"), 0, 0, 100, 100);
    ok = ok && project->AddPolygonFeature(QStringLiteral("P2"), 100, 0, 100, 100);
    ok = ok && project->AddPolygonFeature(QStringLiteral("P3"), 0, 100, 100, 100);
    ok = ok && project->AddPolygonFeature(QStringLiteral("P4"), 5000, 5000, 100, 100);
    return ok;
  }

  win::ShellHandler mBefore;
  bool mReady = false;
};

}  // namespace testing_support
