/*
 * Exports one Word form per patch of a chosen village, in three variants that share their code and
 * differ by a Form value. Info maps that value to the window's names, its database view and its
 * file prefix, and Write maps it to a method of PatchForms. Command1_Click reads the patches from
 * the view and gives RunBatch a function that builds the file name and a call to Write. ShowOne
 * keeps one live window per variant.
 */
#include "documents/registers/frmExportPatchForms.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include "data/VBDbOper.h"
#include "foundation/VBLog.h"
#include "foundation/VBNormal.h"
#include "platform/ado/Recordset.h"
#include "platform/ctl/ProgressBar.h"
#include "platform/vb/Interaction.h"

using Form = frmExportPatchForm::Form;
using Result = PatchForms::Result;

namespace {

// What sets the three windows apart.
struct FormInfo {
  const char* objectName;
  const char* caption;
  // The view must offer 图斑编号, 单位或个人 and 小班号, and 苏木镇 and 嘎查村 to filter by, since one query text
  // serves the three views.
  const char* view;
  const char* prefix;
};
FormInfo Info(Form form) {
  switch (form) {
    case Form::Application:
      return {"frmExportSQ", "导出林权登记申请表", "视图_林权登记申请表", "林权登记申请表-"};
    case Form::SurveyCard:
      return {"frmExportDC", "导出小班调查卡", "视图_小班调查卡", "小班调查卡-"};
    case Form::SurveyRegistration:
      break;
  }
  // SurveyRegistration leaves the switch and ends here. Its view and prefix spell 勘察 where the
  // caption has 勘查; the view's name goes into the query as it stands, so the two spellings must
  // not be evened out.
  return {"frmExportKC", "导出林权勘查登记表", "视图_林权勘察登记表", "林权勘察登记表-"};
}

// The windows' hidden map, 5535 by 3615 twips, serves every form.
const QSize kMapTwips(5535, 3615);

template <class W>
W* ShowOne(QWidget* owner) {
  // A static in a template exists once per W, so the three windows do not displace one another.
  static QPointer<W> window;
  if (!window) window = new W(owner);
  W::Present(window);
  return window;
}

}  // namespace

frmExportPatchForm::frmExportPatchForm(Form form, QWidget* parent)
    : VillageExportWindow(QString::fromUtf8(Info(form).objectName), QString::fromUtf8(Info(form).caption),
                          QString::fromUtf8(Info(form).view), parent),
      mForm(form),
      mWriter(std::make_unique<PatchForms>(kMapTwips, kMapTwips)) {
  // Runs last, when mForm and mWriter are set. The base class is built before them, which is why
  // its arguments use the parameter and not mForm.
  Form_Load();
}

QString frmExportPatchForm::Prefix(Form form) { return QString::fromUtf8(Info(form).prefix); }

std::function<frmExportPatchForm::ProjectLayers()>& frmExportPatchForm::Layers() {
  // Empty until a provider is assigned through the returned reference; Write then falls back to a
  // default ProjectLayers.
  static std::function<ProjectLayers()> layers;
  return layers;
}

Result frmExportPatchForm::Write(const QString& id, const QString& path) {
  // Asked again for each document, so no layer is held by the window between two documents.
  const ProjectLayers layers = Layers() ? Layers()() : ProjectLayers{};
  PatchForms& w = *mWriter;
  switch (mForm) {
    case Form::Application:
      return w.WriteApplicationForm(layers.polygon, layers.line, id, path);
    case Form::SurveyCard:
      return w.WriteSurveyCard(layers.polygon, layers.line, id, path);
    case Form::SurveyRegistration:
      break;
  }
  return w.WriteSurveyRegistrationForm(layers.polygon, layers.line, id, path);
}

void frmExportPatchForm::Command1_Click() {
  if (!ChoicesMade()) return;
  Label2->setText(QStringLiteral("提示:正在导出..."));
  // The village of the chosen township only: another township may have a
  // village of the same name.
  ado::Recordset rs;
  // The view's name is put in with arg because a ? can stand for a value but not for a table; the
  // two names chosen by the user are bound as values.
  const bool read = myDbProject().Query(
      QStringLiteral("select 图斑编号,单位或个人,小班号 from %1 where 苏木镇=? and 嘎查村=?").arg(mView),
      QVariantList{Combo1->currentText(), Combo2->currentText()}, rs, true);
  if (!read || rs.Eof()) {
    ProgressDone();
    Label2->setText(read ? QStringLiteral("提示:导出完毕！") : QStringLiteral("提示:读取小班失败！"));
    return;
  }
  const VBNormal& n = myVBNormal();
  RunBatch(rs, QStringLiteral("文档"), [this, &n](ado::Recordset& row) {
    const QString id = n.FieldValue(row.Fields(QStringLiteral("图斑编号")));
    // For a survey card of holder X and number 12 this gives 小班调查卡-X-12.
    const QString name = Prefix(mForm) + n.FieldValue(row.Fields(QStringLiteral("单位或个人"))) + QStringLiteral("-") +
                         n.FieldValue(row.Fields(QStringLiteral("小班号")));
    return Row{id, name, [this, id](const QString& path) { return Outcome::Of(Write(id, path)); }};
  });
}

frmExportSQ::frmExportSQ(QWidget* parent) : frmExportPatchForm(Form::Application, parent) {}
frmExportSQ* frmExportSQ::ShowWindow(QWidget* owner) { return ShowOne<frmExportSQ>(owner); }
frmExportDC::frmExportDC(QWidget* parent) : frmExportPatchForm(Form::SurveyCard, parent) {}
frmExportDC* frmExportDC::ShowWindow(QWidget* owner) { return ShowOne<frmExportDC>(owner); }
frmExportKC::frmExportKC(QWidget* parent) : frmExportPatchForm(Form::SurveyRegistration, parent) {}
frmExportKC* frmExportKC::ShowWindow(QWidget* owner) { return ShowOne<frmExportKC>(owner); }
