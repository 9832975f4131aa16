/*
 * Fills the Word forms of a single patch from its database row, its boundary points and a drawn
 * picture. Each writer reads the row first, then opens the template, draws on a hidden map, types
 * the values, and ends in Finish, which saves and, without a target path, hands the form to the
 * user. Word errors do not break off the filling: Steps remembers the first one and Finish then
 * refuses to save. The hidden maps and the drawing helpers are members shared by successive forms,
 * so what one form draws must not be left for the next.
 */
#include "documents/word/PatchForms.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>

#include "coords/CoordinateGlobals.h"
#include "data/VBDbOper.h"
#include "documents/word/BoundaryPoints.h"
#include "documents/word/PatchFormTemplates.h"
#include "foundation/VBFile.h"
#include "foundation/VBNormal.h"
#include "platform/ado/Recordset.h"
#include "platform/mo/MoRecordset.h"
#include "platform/vb/App.h"
#include "platform/vb/Interaction.h"
#include "platform/vb/Screen.h"

namespace {

using office::Status;

// Keeps the first failure of a run of Word operations.
struct Steps {
  // Later steps still run after a failure, and their errors are dropped, since the first one
  // usually explains the rest.
  Status first;
  void operator()(const Status& s) {
    if (first.ok() && !s.ok()) first = s;
  }
};

const QString kSong = QStringLiteral("宋体");
const QString kTimes = QStringLiteral("Times New Roman");

// The bare value, for codes and for comparisons with fixed words. Text, Number and Date go through
// the export formatting with a length and side, so their results are for typing, not for
// comparing.
QString Raw(const ado::Recordset& rs, const char* field) {
  return rs.Fields(QString::fromUtf8(field)).Value().toString();
}
QString Text(const ado::Recordset& rs, const char* field, int length, int side) {
  return myVBNormal().ExportFieldValueString(rs.Fields(QString::fromUtf8(field)), length, side);
}
QString Number(const ado::Recordset& rs, const char* field, int length, int side, int decimals) {
  return myVBNormal().ExportFieldValueNum(rs.Fields(QString::fromUtf8(field)), length, side, decimals);
}
QString Date(const ado::Recordset& rs, const char* field, bool blanks, int side) {
  return myVBNormal().ExportFieldValueDate(rs.Fields(QString::fromUtf8(field)), blanks, side);
}

// A hidden map of `widthTwips` by `heightTwips` on a white ground.
std::unique_ptr<mo::Map> HiddenMap(int widthTwips, int heightTwips) {
  // The map is never shown but still needs a real pixel size to draw at. At 96 dpi a pixel is 15
  // twips, so 5115 by 3570 twips gives 341 by 238 pixels.
  auto map = std::make_unique<mo::Map>();
  map->setAttribute(Qt::WA_DontShowOnScreen);
  map->resize(vb::Screen::PxX(widthTwips), vb::Screen::PxY(heightTwips));
  map->SetBackColor(0xFFFFFF);
  return map;
}

// The survey card's running text: field, number (else text) format, length,
// side length, decimals and the label typed after the value.
struct CardField {
  // `decimals` counts only when `number` is set; text fields ignore it.
  const char* field;
  bool number;
  int length, side, decimals;
  const char* label;
};
// The rows are typed in this order as one running text. A label usually closes its own value and
// introduces the next: after 小班号 comes "户名", which announces the value of 单位或个人. Moving, adding or
// removing a row therefore means adjusting the label of the row before it.
const CardField kCardFields[] = {
    {"苏木镇", false, 14, 1, 0, "乡镇苏木(国营林场),"},
    {"嘎查村", false, 14, 1, 0, "林班(行政村),小地名"},
    {"小地名", false, 14, 1, 0, ",小班"},
    {"小班号", false, 3, 1, 0, "户名"},
    {"单位或个人", false, 20, 1, 0, ",小班面积"},
    {"面积", true, 8, 1, 2, "亩,土地种类"},
    {"林地种类", false, 8, 1, 0, ",林地权属"},
    {"林地权属", false, 4, 1, 0, ",林木权属"},
    {"林木权属", false, 4, 1, 0, ",工程类别"},
    {"工程类别", false, 8, 1, 0, ",林权证书号"},
    {"林权证字号", false, 6, 1, 0, ",二级林种"},
    {"二级林种", false, 10, 1, 0, ",起源"},
    {"起源", false, 4, 1, 0, ",树种组成"},
    {"树种组成", false, 20, 1, 0, ",优势树种"},
    {"优势树种", false, 10, 1, 0, ",郁闭度(覆盖度)"},
    {"郁闭度", false, 4, 1, 0, ",森林分类"},
    {"森林类别", false, 10, 1, 0, ",生态区位"},
    {"生态区位", false, 40, 1, 0, ",公益林类型"},
    {"公益林类型", false, 14, 1, 0, ",事权级"},
    {"事权级", false, 14, 1, 0, ",坡向"},
    {"坡向", false, 6, 1, 0, ",坡度"},
    {"坡度", false, 6, 1, 0, ",坡位"},
    {"坡位", false, 6, 1, 0, ",海拔高"},
    {"海拔高", true, 7, 1, 0, "米,造林年度"},
    {"造林年度", true, 4, 1, 0, "年,整地方式"},
    {"整地方式", false, 8, 1, 0, ",造林方式方法"},
    {"造林方式", false, 8, 1, 0, ",株行距"},
    {"株行距", false, 5, 1, 0, ",成活率"},
    {"成活率", false, 4, 1, 0, ",保存率"},
    {"保存率", false, 4, 1, 0, ",土壤名称"},
    {"土壤名称", false, 10, 1, 0, ",平均年龄"},
    {"平均年龄", true, 3, 1, 0, ",龄级"},
    {"龄级", false, 6, 1, 0, ",平均直径"},
    {"平均直径", true, 7, 1, 0, ",平均树高"},
    {"平均树高", true, 7, 1, 0, ",公顷蓄积量"},
    {"公顷蓄积量", true, 7, 1, 0, "立方米,全小班蓄积量"},
    {"小班蓄积量", true, 7, 1, 0, "立方米,调查方法"},
    {"调查方法", false, 4, 1, 0, ",主要地被物名称"},
    {"地被物名称", false, 8, 1, 0, ",地被物覆盖度"},
    {"地被覆盖度", false, 8, 1, 0, "其它记载："},
    {"其它记载", false, 20, 1, 0, "。"},
};

// A picture of a form in TEMP; the village exports remove theirs once the
// form is written (the document holds a copy), so that a batch leaves no
// pile of pictures behind.
struct ScratchPicture {
  ScratchPicture(QString p, bool remove) : path(std::move(p)), remove(remove) {}
  // An empty path means that no picture was made, so there is nothing to remove.
  ~ScratchPicture() {
    if (remove && !path.isEmpty()) QFile::remove(path);
  }
  // A copy would delete the same file a second time, possibly while the form still needs it.
  ScratchPicture(const ScratchPicture&) = delete;
  ScratchPicture& operator=(const ScratchPicture&) = delete;
  QString path;
  bool remove;
};

QString Mark(bool on, const QString& text) {
  return (on ? QStringLiteral("√ ") : QStringLiteral("× ")) + text;
}

}  // namespace

// The first size is that of Map2, used by the survey card and the survey registration form; the
// second is that of Map3, used by the application.
PatchForms::PatchForms(QObject* parent) : PatchForms(QSize(5115, 3570), QSize(6255, 2295), parent) {}

PatchForms::PatchForms(QSize map2Twips, QSize map3Twips, QObject* parent)
    : QObject(parent),
      mMap2(HiddenMap(map2Twips.width(), map2Twips.height())),
      mMap3(HiddenMap(map3Twips.width(), map3Twips.height())) {}

PatchForms::~PatchForms() = default;

std::vector<WordPlace> PatchForms::SurveyCardPlaces() {
  return {{2, 0, PatchFormTemplates::SurveyCardTextPlace()}};
}
std::vector<WordPlace> PatchForms::ApplicationFormPlaces() {
  return {{2, 0, PatchFormTemplates::ApplicationNumberPlace()}};
}

// The value is underlined at 14 points and the label follows plain at 16, which sets the filled-in
// parts apart from the printed wording.
Status PatchForms::AddCardField(VBWordOper& word, const QString& value, const QString& label) {
  if (Status s = word.AddText(value, true, kSong, 14, 0, 1, 4); !s) return s;
  return word.AddText(label, true, kSong, 16, 0, 0, 4);
}

// Groups the first ten characters as 6-2-2: "1501020304" becomes "150102-03-04". A shorter code is
// returned as it is, and characters after the tenth are dropped.
QString PatchForms::VillageCodeText(const QString& code) {
  if (code.size() < 10) return code;
  return code.left(6) + QLatin1Char('-') + code.mid(6, 2) + QLatin1Char('-') + code.mid(8, 2);
}

// Characters 9 and 10 of the village code between four blanks on each side, which the underline
// makes visible as a filled line: "1501020304" gives "    04    ". A shorter code comes back whole
// and without blanks.
QString PatchForms::CompartmentNumber(const QString& code) {
  if (code.size() < 10) return code;
  return QStringLiteral("    ") + code.mid(8, 2) + QStringLiteral("    ");
}

// Begins with 亩 because it is typed directly after the area. The method must match a name exactly:
// "实测" gives 勾绘(  )实测(√)其它(  ), and any other text leaves the three boxes empty.
QString PatchForms::SurveyMethodMarks(const QString& method) {
  const auto box = [&](const char* name) {
    return method == QString::fromUtf8(name) ? QStringLiteral("(√)") : QStringLiteral("(  )");
  };
  return QStringLiteral("亩 面积调查方法：勾绘") + box("勾绘") + QStringLiteral("实测") + box("实测") +
         QStringLiteral("其它") + box("其它");
}

// Only the box of 家庭承包经营 depends on the contract form, which must be exactly 家庭承包形式; the others
// are fixed text.
QString PatchForms::LandUseMarks(const QString& contractForm) {
  const QString family = contractForm == QStringLiteral("家庭承包形式") ? QStringLiteral("(√)") : QStringLiteral("(  )");
  return QStringLiteral("林地使用类型：自留山(  )责任山(  )家庭承包经营") + family +
         QStringLiteral("其他方式承包或流转林地(  )集体统一经营(  )国有单位经营(  )其他(  )");
}

// All three types are listed and the matching one ticked: "变更" gives "× 初始 √ 变更 × 注销". An unknown
// or empty type gives an empty string rather than three crosses.
QString PatchForms::RegistrationTypeMarks(const QString& type) {
  const QStringList types{QStringLiteral("初始"), QStringLiteral("变更"), QStringLiteral("注销")};
  if (!types.contains(type)) return QString();
  QStringList marks;
  for (const QString& t : types) marks << Mark(t == type, t);
  return marks.join(QLatin1Char(' '));
}

// The boundary point texts hold one part per table column, separated by a NUL character. Splitting
// an empty text still gives one empty part.
QStringList PatchForms::Columns(const QString& points) { return points.split(QChar(0)); }

bool PatchForms::OpenForm(VBWordOper& word, const QString& templateName, QString& error) {
  const QString source = vb::App::Path() + QStringLiteral("/Model/Table/") + templateName;
  // Checked ahead of OpenDoc so that the user reads which template is missing.
  if (!QFileInfo(source).isFile()) {
    error = QStringLiteral("找不到模板文件：") + source;
    return false;
  }
  // The template is read, filled in memory and saved under the form's path
  // in one step; the template itself is never written.
  if (Status s = word.OpenDoc(source); !s) {
    error = s.text;
    return false;
  }
  return true;
}

// Turns a result into what the user sees. A patch without a row passes silently; in that case and
// after a failure the returned path is empty.
QString PatchForms::HandToUser(const Result& r) {
  if (r.kind == Result::Failed) vb::MsgBox(r.error, vb::vbExclamation, QStringLiteral("错误信息"));
  if (r.kind == Result::Written && !r.opened) VBWordOper::SayWhere(r.path);
  return r.path;
}

PatchForms::Result PatchForms::Finish(VBWordOper& word, const Status& firstFailure, const QString& targetPath,
                                      const QString& holder, const QString& id, const QString& templateName) {
  // Nothing is handed over before the form is saved under its own path.
  word.SetVisible(false);
  // An incomplete form is discarded here, before any file is written.
  if (!firstFailure.ok()) return {Result::Failed, QString(), firstFailure.text};
  // Without a target path the name is made of the holder, the patch number and the short name of
  // the template.
  const QString path = targetPath.isEmpty()
                           ? VBWordOper::UserDocumentPath({holder, id, myVBFile().NameToShort(templateName)})
                           : targetPath;
  if (Status s = word.SaveAs(path); !s) return {Result::Failed, QString(), s.text};
  Result r{Result::Written, path, QString()};
  // Only a form under a name of its own is opened for the user; one with a target path is just
  // saved. HandOver reports through `opened` whether an application took it, which HandToUser
  // reads.
  if (targetPath.isEmpty())
    if (Status s = word.HandOver(r.opened); !s) return {Result::Failed, QString(), s.text};
  return r;
}

// The row of the form's view, or why there is none.
static bool ReadFormRow(const QString& view, const QString& id, ado::Recordset& rs, PatchForms::Result& r) {
  // A view name cannot be a bound parameter, so it is put into the statement; the callers pass
  // fixed names. The patch number is bound.
  if (!myDbProject().Query(QStringLiteral("select * from %1 where 图斑编号=?").arg(view), QVariantList{id}, rs, true)) {
    r = {PatchForms::Result::Failed, QString(), QStringLiteral("读取%1失败").arg(view)};
    return false;
  }
  // Without a row `r` stays as the caller made it, and the caller returns it unchanged.
  return !rs.Eof();
}

void PatchForms::DrawPatchPicture(const LayerRef& polygonLayer, const LayerRef& lineLayer, const QString& id,
                                  const QString& type) {
  // Anything other than "面" is looked up in the line layer.
  const LayerRef& layer = type == QStringLiteral("面") ? polygonLayer : lineLayer;
  if (!layer) return;
  // The search expression takes no parameters, so the number is quoted as a text literal. When
  // nothing is found or the shape is empty, the map stays undrawn and the card is written without
  // a picture.
  const RecordsetPtr found = layer->SearchExpression(QStringLiteral("图斑编号=") + VBDbOper::TextLiteral(id));
  if (!found || found->Eof()) return;
  const mo::Shape shape = found->Fields(QStringLiteral("shape")).Value().value<mo::Shape>();
  if (shape.IsNothing()) return;
  // The range follows the map's width, so it has to be set before Add draws the patch.
  mAddFeatures.Range = int(std::lround(mMap2->WidthTwips() / 20));
  mAddFeatures.Add(mMap2.get(), mySysCoordinateSystem(), shape, 0);
}

// Draws the patch with its neighbours, labelled from 法定代表人, and returns the picture's bytes. With
// `keepFile` the picture also stays in TEMP under an unused name; otherwise it exists only in
// memory. Without a polygon layer the result is empty.
QByteArray PatchForms::Sketch(mo::Map* map, const LayerRef& polygonLayer, const QString& id, bool keepFile) {
  if (!polygonLayer) return QByteArray();
  const QString field = QStringLiteral("法定代表人");
  QByteArray png;
  if (keepFile) {
    QDir().mkpath(vb::App::Path() + QStringLiteral("/TEMP"));
    const QString path = myVBFile().NotRepeatFilePath(vb::App::Path() + QStringLiteral("/TEMP/Temp.png"));
    mNeighbor.Ini(map, *polygonLayer, id, field, path);
    if (QFile file(path); file.open(QIODevice::ReadOnly)) png = file.readAll();
  } else {
    mNeighbor.Ini(map, *polygonLayer, id, field, &png);
  }
  // Pending events are handled here, so other code of the program may run before the form is
  // filled.
  vb::DoEvents();
  return png;
}

// The empty target path selects the interactive way: a name of its own, the picture kept in TEMP,
// and the form opened for the user.
QString PatchForms::WritePatchSurveyCard(const LayerRef& polygonLayer, const LayerRef& lineLayer, const QString& id) {
  return HandToUser(WriteSurveyCard(polygonLayer, lineLayer, id, QString()));
}
QString PatchForms::WritePatchApplicationForm(const LayerRef& polygonLayer, const LayerRef& lineLayer,
                                              const QString& id) {
  return HandToUser(WriteApplicationForm(polygonLayer, lineLayer, id, QString()));
}
QString PatchForms::WritePatchSurveyRegistrationForm(const LayerRef& polygonLayer, const LayerRef& lineLayer,
                                                     const QString& id) {
  return HandToUser(WriteSurveyRegistrationForm(polygonLayer, lineLayer, id, QString()));
}

PatchForms::Result PatchForms::WriteSurveyCard(const LayerRef& polygonLayer, const LayerRef& lineLayer,
                                               const QString& id, const QString& targetPath) {
  ado::Recordset rs;
  Result result;
  if (!ReadFormRow(QStringLiteral("视图_小班调查卡"), id, rs, result)) return result;
  VBWordOper word;
  word.SetPlaces(SurveyCardPlaces());
  // The form is opened before the patch is drawn, so that no failure leaves
  // this patch on Map2 for the next card.
  const QString templateName = PatchFormTemplates::SurveyCardName();
  if (!OpenForm(word, templateName, result.error)) return {Result::Failed, QString(), result.error};
  const QString type = Raw(rs, "图斑类型");
  DrawPatchPicture(polygonLayer, lineLayer, id, type);

  Steps steps;
  steps(word.SetVisible(false));
  word.GotoLine(2);
  // Values follow one another at the insertion point, so nothing else may move it inside this
  // loop.
  for (const CardField& f : kCardFields) {
    const QString value = f.number ? Number(rs, f.field, f.length, f.side, f.decimals)
                                   : Text(rs, f.field, f.length, f.side);
    steps(AddCardField(word, value, QString::fromUtf8(f.label)));
  }
  steps(word.MoveToDocEnd());
  steps(word.AddText(QStringLiteral("调查人：") + Text(rs, "调查人", 7, 1) + QStringLiteral("  调查时间：") +
                         Date(rs, "调查时间", true, 1) + QStringLiteral("."),
                     true, kSong, 16, 0, 0, 4));
  // The points come in two columns. The picture below is exported only if the drawing helper is
  // bound to Map2, and this must happen before the layers are cleared.
  const QStringList points = Columns(BoundaryPoints::GetPoints2(polygonLayer, lineLayer, id, type));
  // The picture of Map2 as it stands (empty when the patch was not drawn).
  const ScratchPicture picture(mAddFeatures.BoundMap() == mMap2.get() ? mAddFeatures.ExportPicture() : QString(),
                               !targetPath.isEmpty());
  // Map2 also draws the sketch of the survey registration form and the next card, so this patch
  // must not stay on it.
  mMap2->Layers().Clear();
  mAddFeatures.Hide();
  steps(word.SetVisible(true));
  steps(word.SelectTableUnit(1, 1, 1));
  steps(word.AddPicture(picture.path));
  // value() gives an empty text when a column is missing, so a patch without points leaves the
  // cells blank.
  steps(word.AddTextToTable(points.value(0), 1, 1, 2));
  steps(word.AddTextToTable(points.value(1), 1, 1, 3));
  // `picture` is destroyed after Finish has returned, so its file is still there while the form is
  // saved.
  return Finish(word, steps.first, targetPath, Text(rs, "单位或个人", 0, 0), id, templateName);
}

PatchForms::Result PatchForms::WriteApplicationForm(const LayerRef& polygonLayer, const LayerRef& lineLayer,
                                                    const QString& id, const QString& targetPath) {
  ado::Recordset rs;
  Result result;
  if (!ReadFormRow(QStringLiteral("视图_林权登记申请表"), id, rs, result)) return result;
  VBWordOper word;
  word.SetPlaces(ApplicationFormPlaces());
  const QString templateName = PatchFormTemplates::ApplicationFormName();
  if (!OpenForm(word, templateName, result.error)) return {Result::Failed, QString(), result.error};
  // The application uses Map3, whose shape is wider and lower than that of Map2.
  const QByteArray sketch = Sketch(mMap3.get(), polygonLayer, id, targetPath.isEmpty());

  Steps steps;
  steps(word.SetVisible(false));
  word.GotoLine(2);
  steps(word.AddText(QStringLiteral("申请编号:") + Text(rs, "申请编号", 21, 1) +
                         QString(28, QLatin1Char(' ')) + QStringLiteral("调查时间:") + Date(rs, "调查时间", true, 1),
                     true, kSong, 12, 0, 0, 0));
  // These rights are ticked only when the field reads exactly 是.
  const auto yes = [&](const char* field) { return Raw(rs, field) == QStringLiteral("是"); };
  const QString rights = Mark(yes("林地所有权"), QStringLiteral("林地所有权")) +
                         Mark(yes("森林或林木所有权"), QStringLiteral("森林或林木所有权")) + QLatin1Char('\n') +
                         Mark(yes("林地使用权"), QStringLiteral("林地使用权")) +
                         Mark(yes("森林或林木使用权"), QStringLiteral("森林或林木使用权"));
  // Value cells next to the labels the template has set: 小班 stands in row 5, column 5, so its
  // number goes to column 6. Only rows 5 and 6 have six cells; an address must exist in the
  // template's layout of its row.
  const struct {
    int row, column;
    QString text;
  } cells[] = {
      {1, 2, Text(rs, "单位或个人", 0, 0)},
      {1, 4, Text(rs, "法定代表人", 0, 0)},
      {2, 2, Text(rs, "通讯地址", 0, 0)},
      {2, 4, Text(rs, "身份证编号", 0, 0)},
      {3, 2, RegistrationTypeMarks(Raw(rs, "登记类型"))},
      {3, 4, rights},
      {4, 2, Text(rs, "座落", 0, 0)},
      {4, 4, Text(rs, "林地所有权权利人", 0, 0)},
      {5, 2, Text(rs, "小地名", 0, 0)},
      {5, 4, Text(rs, "嘎查村", 0, 0)},
      {5, 6, Number(rs, "小班号", 0, 0, 0)},
      {6, 2, Number(rs, "面积", 0, 0, 2) + QStringLiteral("亩")},
      {6, 4, Text(rs, "一级林种", 0, 0)},
      {6, 6, Number(rs, "造林年度", 4, 0, 0) + QStringLiteral("年")},
      {7, 2, Number(rs, "株数", 0, 0, 0)},
      {7, 4, Text(rs, "优势树种", 0, 0)},
      {8, 2, Number(rs, "使用期", 0, 0, 0) + QStringLiteral("年")},
      {8, 4, Date(rs, "使用止期", false, 0)},
  };
  for (const auto& c : cells) steps(word.AddTextToTable(c.text, 1, c.row, c.column));
  const QStringList points = Columns(BoundaryPoints::GetPoints3(polygonLayer, lineLayer, id, Raw(rs, "图斑类型")));
  // The label takes column 1, so part k goes to column k + 2. Row 9 of the template has three
  // cells for points, columns 2 to 4.
  for (int k = 0; k < points.size(); ++k) steps(word.AddTextToTable(points[k], 1, 9, k + 2));
  steps(word.AddTextToTable(Text(rs, "权利依据", 0, 0), 1, 10, 2));
  steps(word.AddTextToTable(Text(rs, "共有权利人", 0, 0), 1, 11, 2));
  steps(word.SetVisible(true));
  // The cell already holds the basis of the rights typed above; the sketch joins it there.
  steps(word.SelectTableUnit(1, 10, 2));
  steps(word.AddPictureData(sketch));
  return Finish(word, steps.first, targetPath, Text(rs, "单位或个人", 0, 0), id, templateName);
}

// The template holds only the table, so the title and the heading lines are typed here from the
// start of the document, with no named places. The rest goes into table 1 and the paragraph after
// it.
PatchForms::Result PatchForms::WriteSurveyRegistrationForm(const LayerRef& polygonLayer, const LayerRef& lineLayer,
                                                           const QString& id, const QString& targetPath) {
  ado::Recordset rs;
  Result result;
  if (!ReadFormRow(QStringLiteral("视图_林权勘察登记表"), id, rs, result)) return result;
  VBWordOper word;
  const QString templateName = PatchFormTemplates::SurveyRegistrationFormName();
  if (!OpenForm(word, templateName, result.error)) return {Result::Failed, QString(), result.error};
  const QByteArray sketch = Sketch(mMap2.get(), polygonLayer, id, targetPath.isEmpty());

  Steps steps;
  steps(word.SetVisible(false));
  // One code serves two entries. With "1501020304" and 小班号 "12", 宗地号 reads 150102-03-04-12 and 林班号
  // reads 04.
  const QString code = Raw(rs, "嘎查村编号");
  const QString lf(QLatin1Char('\n'));
  // Text, font ("" for the formatting in place), size, underline, alignment.
  const struct {
    QString text, font;
    int size, underline, alignment;
  } runs[] = {
      {QStringLiteral("林权勘查登记表"), kSong, 22, 0, 1},
      {lf, {}, 0, 0, 0},
      {lf, {}, 0, 0, 0},
      {QStringLiteral("宗地号"), kSong, 14, 0, 0},
      {QStringLiteral("    ") + VillageCodeText(code) + QLatin1Char('-') + Raw(rs, "小班号") + QStringLiteral("    "),
       kTimes, 12, 1, 0},
      {QStringLiteral("林班号"), kSong, 14, 0, 0},
      {CompartmentNumber(code), kTimes, 12, 1, 0},
      {QStringLiteral("小班号"), kSong, 14, 0, 0},
      {Number(rs, "小班号", 3, 4, 0), kTimes, 12, 1, 0},
      {lf, {}, 0, 0, 0},
      {QStringLiteral("宗地面积"), kSong, 14, 0, 0},
      {Number(rs, "面积", 8, 1, 2), kTimes, 12, 1, 4},
      {SurveyMethodMarks(Raw(rs, "调查方法")), kSong, 14, 0, 4},
      {lf, {}, 0, 0, 0},
      {LandUseMarks(Raw(rs, "合同形式")), kSong, 14, 0, 4},
      {lf, {}, 0, 0, 0},
      {QStringLiteral("林地所有权权利人:"), kSong, 14, 0, 4},
      {Text(rs, "林地所有权权利人", 14, 1), kSong, 12, 1, 4},
      {QStringLiteral("林地使用权权利人:"), kSong, 14, 0, 4},
      {Text(rs, "林地使用权权利人", 14, 1) + QStringLiteral("."), kSong, 12, 1, 4},
      {lf, {}, 0, 0, 0},
      {QStringLiteral("森林或林木所有权权利人:"), kSong, 14, 0, 4},
      {Text(rs, "森林或林木所有权权利人", 14, 1), kSong, 12, 1, 4},
      {QStringLiteral("森林或林木使用权权利人:"), kSong, 14, 0, 0},
      {Text(rs, "森林或林木使用权权利人", 14, 1), kSong, 12, 1, 0},
  };
  // The order of `runs` is the reading order of the heading. Runs without a font are the line
  // breaks, which keep the formatting in place.
  for (const auto& r : runs)
    steps(r.font.isEmpty() ? word.AddText(r.text) : word.AddText(r.text, true, r.font, r.size, 0, r.underline, r.alignment));
  const struct {
    int row;
    QString text;
  } cells[] = {
      {3, Text(rs, "证明文件名", 0, 0)}, {4, Text(rs, "证明文件号", 0, 0)}, {5, Text(rs, "一级林种", 0, 0)},
      {6, Text(rs, "优势树种", 0, 0)},   {7, Number(rs, "株数", 0, 0, 0)},  {8, Text(rs, "起源", 0, 0)},
      {9, Text(rs, "备注", 0, 0)},
  };
  // Rows 3 to 9 have their labels in column 1, so the values go to column 2.
  for (const auto& c : cells) steps(word.AddTextToTable(c.text, 1, c.row, 2));
  steps(word.MoveToDocEnd());
  steps(word.AddText(QStringLiteral("调查人：") + Text(rs, "调查人", 7, 1) + QStringLiteral("  调查时间：") +
                         Date(rs, "调查时间", true, 1) + QStringLiteral("."),
                     true, kSong, 14, 0, 0, 4));
  steps(word.SetVisible(true));
  // Row 1 holds the headings 宗地略图 and 界址点坐标; the sketch goes below the first and the two columns
  // of points beside it in row 2.
  steps(word.SelectTableUnit(1, 2, 1));
  steps(word.AddPictureData(sketch));
  const QStringList points = Columns(BoundaryPoints::GetPoints2(polygonLayer, lineLayer, id, Raw(rs, "图斑类型")));
  steps(word.AddTextToTable(points.value(0), 1, 2, 2));
  steps(word.AddTextToTable(points.value(1), 1, 2, 3));
  return Finish(word, steps.first, targetPath, Text(rs, "单位或个人", 0, 0), id, templateName);
}
