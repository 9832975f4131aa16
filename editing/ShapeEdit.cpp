/*
 * Writes one shape edit, made of added pieces, changed shapes and records folded into others, to
 * the layer being edited. When that layer keeps the project's patches, the register rows follow in
 * the same SaveUnit. Role and fold checks come first, then additions, changes and folds, then the
 * regrouping of the households they touched, and last the unit's Finish. A step that fails returns
 * false up to Run, whose unit then puts everything back as it is destroyed. Listeners are told
 * only after a successful save.
 */
#include "editing/ShapeEdit.h"

#include <QSet>
#include <QStringList>
#include <QVariant>
#include <algorithm>

#include "data/Roles.h"
#include "data/VBDbOper.h"
#include "editing/ExactEditSave.h"
#include "editing/MoEdit.h"
#include "editing/SaveUnit.h"
#include "foundation/VBApi.h"
#include "foundation/VBNormal.h"
#include "platform/ado/Recordset.h"
#include "platform/mo/FeatureStore.h"
#include "platform/mo/Map.h"
#include "platform/mo/MoRecordset.h"
#include "platform/vb/Interaction.h"
#include "registry/Deletion.h"
#include "registry/mFunction.h"

namespace {

const QString kIdField = QStringLiteral("图斑编号");
const QString kAreaField = QStringLiteral("面积");

void Tell(const QString& text) {
  vb::MsgBox(text, vb::vbOKOnly | vb::vbInformation, QStringLiteral("提示"));
}

// The first column of every row of a query with bound values; false when it
// failed (its error box shown).
bool Column(const QString& sql, const QVariantList& params, QStringList* out) {
  // Rows are appended to the list without clearing it, so callers pass a fresh one. True with an
  // empty list means that no row matched, which CopyRows uses as its test for a missing row.
  ado::Recordset rs;
  if (!myDbProject().Query(sql, params, rs, true)) return false;
  for (; !rs.Eof(); rs.MoveNext()) out->append(myVBNormal().FieldValue(rs.Fields(0)));
  return true;
}

// The columns of a register table, as its schema names them.
QStringList Columns(const QString& table) {
  // The condition 1=0 matches no row, so only the column names come back and the copies below
  // follow whatever columns the table has.
  ado::Recordset rs;
  QStringList names;
  if (!myDbProject().Query(QStringLiteral("select * from ") + table + QStringLiteral(" where 1=0"),
                           rs, true))
    return names;
  for (int i = 0; i < rs.FieldCount(); ++i) names.append(rs.Fields(i).Name());
  return names;
}

// Brackets let a column name stand in a statement even if it is a keyword or has odd characters: a
// and b become [a],[b].
QString Bracketed(const QStringList& names) {
  QStringList out;
  for (const QString& n : names) out.append(QLatin1Char('[') + n + QLatin1Char(']'));
  return out.join(QLatin1Char(','));
}

// The certificates past application that the patch `patchId` stands on,
// each named by what it has (mFunction::CertificateName); false when the read
// failed (its error box shown).
bool CertificatesPastApplication(const QString& patchId, QStringList* names) {
  // A certificate still in the state 申请 is left out and so does not block a fold; distinct names a
  // certificate once even if several link rows lead to it.
  ado::Recordset rs;
  if (!myDbProject().Query(QStringLiteral("select distinct 林权证.林权证字号, 林权证.印刷编号, 林权证.编号 "
                                          "from 林户图斑 inner join 林权证 on 林户图斑.林权证编号 = 林权证.编号 "
                                          "where 林户图斑.图斑编号 = ? and 林权证.状态 <> '申请'"),
                           {patchId}, rs, true))
    return false;
  VBNormal& n = myVBNormal();
  for (; !rs.Eof(); rs.MoveNext())
    names->append(mFunction::CertificateName(n.FieldValue(rs.Fields(0)), n.FieldValue(rs.Fields(1)),
                                             n.FieldValue(rs.Fields(2))));
  return true;
}

// An empty result stands both for a patch without a household and for a failed read; only ok tells
// them apart. Of several link rows the first one returned counts.
QString HouseholdOf(const QString& patchId, bool* ok) {
  QStringList ids;
  *ok = Column(QStringLiteral("select 林户编号 from 林户图斑 where 图斑编号 = ?"), {patchId}, &ids);
  return ids.isEmpty() ? QString() : ids.front();
}

class Writer {
 public:
  Writer(MoEdit& engine, const ShapeEdit& edit)
      : mEdit(edit), mRs(engine.EditLayerRs()), mStore(mRs ? mRs->Store() : nullptr) {}

  bool Run() {
    if (!mStore || !mRs->Updatable()) return false;
    // Decided once for the whole edit: a layer that keeps no patches needs no role, runs no
    // register statements and gets no area written.
    mPatches = KeepsPatches(*mStore);
    if (mPatches && !Roles::Require(Roles::Clerk())) return false;
    // Checked before the unit exists, so a refusal has nothing to put back.
    if (mPatches && !FoldsAllowed()) return false;
    // Each early return below destroys the unit unfinished, which undoes the records and
    // statements so far.
    SaveUnit unit(mStore, mPatches);
    // New records first, so that nothing goes before what replaces it is in.
    for (const ShapeEdit::Piece& piece : mEdit.added)
      if (!AddPiece(unit, piece)) return false;
    for (const auto& [fid, shape] : mEdit.changed)
      if (!ChangeRecord(unit, fid, shape)) return false;
    for (const auto& [fid, into] : mEdit.merged)
      if (!Fold(unit, fid, into)) return false;
    // Runs after all link rows and folds are in, so each household is grouped in its final state.
    // A household is only noted where statements of this unit run too, so the transaction is
    // already open and the regroup belongs to it.
    for (const QString& household : mHouseholds) mFunction::GroupHouseholdCertificates(household);
    return unit.Finish();
  }

 private:
  QString PatchId(int fid) const { return mStore->Live(fid) ? PatchIdOf(*mStore, fid) : QString(); }

  // Anything but a polygon gives an invalid value, which callers take as no area: the field is
  // left alone and a new register row gets null.
  QVariant AreaOf(const mo::Shape& shape) const {
    if (const mo::Polygon* p = shape.AsPolygon()) return PatchAreaMu(*p);
    return QVariant();
  }

  // The folds that would lose what the register holds are refused first.
  bool FoldsAllowed() {
    for (const auto& [fid, into] : mEdit.merged) {
      const QString gone = PatchId(fid), kept = PatchId(into);
      // A record without a patch id has no register rows to lose.
      if (gone.isEmpty()) continue;
      bool ok = true;
      const QString from = HouseholdOf(gone, &ok);
      const QString to = kept.isEmpty() ? QString() : HouseholdOf(kept, &ok);
      if (!ok) return false;
      // A patch without a household may be folded into any other. One of household H1 needs a
      // target of H1 too; a target with no household is refused.
      if (!from.isEmpty() && from != to) {
        Tell(QStringLiteral("图斑[") + gone + QStringLiteral("]与图斑[") + kept +
             QStringLiteral("]不属于同一林户,不能合并！"));
        return false;
      }
      QStringList numbers;
      if (!CertificatesPastApplication(gone, &numbers)) return false;
      if (!numbers.isEmpty()) {
        Tell(QStringLiteral("图斑[") + gone + QStringLiteral("]已在林权证[") +
             numbers.join(QStringLiteral("、")) + QStringLiteral("]上,不能合并！"));
        return false;
      }
    }
    return true;
  }

  bool AddPiece(SaveUnit& unit, const ShapeEdit::Piece& piece) {
    // Also empty when the source record is gone or has no patch id; the piece is then registered
    // as a new patch without a household.
    const QString source = piece.source >= 0 ? PatchId(piece.source) : QString();
    QList<QPair<QString, QVariant>> changes;
    if (!mPatches) {
      // Outside the project the piece takes over the source's field values unchanged, or blank
      // ones when there is no live source.
      return unit.Add(unit.Values(mStore->Live(piece.source) ? piece.source : -1, changes),
                      piece.shape) >= 0;
    }
    // One id serves the layer record and every register row of the piece, already cut to the
    // layer's field width.
    const QString id = NewPatchId(*mStore);
    const QVariant area = AreaOf(piece.shape);
    changes.append({kIdField, id});
    if (area.isValid()) changes.append({kAreaField, area});
    if (source.isEmpty()) {
      const QString type = piece.shape.AsPolygon() ? QStringLiteral("面") : QStringLiteral("线");
      if (!unit.Run(QStringLiteral("insert into 图斑 (编号, 图斑类型, 面积) values (?, ?, ?)"),
                    {id, type, area}) ||
          !unit.Run(QStringLiteral("insert into 调查 (图斑编号) values (?)"), {id}))
        return false;
      return unit.Add(unit.Values(-1, changes), piece.shape) >= 0;
    }
    // The numbers of the register's own order are left for 设置小班号.
    for (const char* cleared : {"小班号", "申请编号"}) changes.append({QString::fromUtf8(cleared), QVariant()});
    // The id and area in the changes replace those copied from the source record, so the two
    // patches never share an id.
    return CopyRows(unit, source, id, area) && unit.Add(unit.Values(piece.source, changes), piece.shape) >= 0;
  }

  // The patch `id` gets copies of the rows of `source`.
  bool CopyRows(SaveUnit& unit, const QString& source, const QString& id, const QVariant& area) {
    // Columns the copy must not take from the source: id and area are bound as new values, the two
    // numbers stay unset.
    const QSet<QString> own{QStringLiteral("编号"), QStringLiteral("面积"), QStringLiteral("小班号"),
                            QStringLiteral("申请编号")};
    QStringList patchColumns;
    for (const QString& c : Columns(QStringLiteral("图斑")))
      if (!own.contains(c)) patchColumns.append(c);
    QStringList surveyColumns = Columns(QStringLiteral("调查"));
    surveyColumns.removeAll(QStringLiteral("图斑编号"));
    QStringList registered;
    // An insert from a select that finds no row succeeds without adding anything, so a source
    // missing from 图斑 is detected here and the piece gets a plain row instead.
    if (!Column(QStringLiteral("select 编号 from 图斑 where 编号 = ?"), {source}, &registered))
      return false;
    const bool patchRow =
        registered.isEmpty()
            ? unit.Run(QStringLiteral("insert into 图斑 (编号, 面积) values (?, ?)"), {id, area})
            : unit.Run(QStringLiteral("insert into 图斑 (编号, 面积, ") + Bracketed(patchColumns) +
                           QStringLiteral(") select ?, ?, ") + Bracketed(patchColumns) +
                           QStringLiteral(" from 图斑 where 编号 = ?"),
                       {id, area, source});
    // The same test for 调查, so the piece has a survey row even if its source had none.
    QStringList surveyed;
    if (!patchRow ||
        !Column(QStringLiteral("select 图斑编号 from 调查 where 图斑编号 = ?"), {source}, &surveyed))
      return false;
    const bool surveyRow =
        surveyed.isEmpty()
            ? unit.Run(QStringLiteral("insert into 调查 (图斑编号) values (?)"), {id})
            : unit.Run(QStringLiteral("insert into 调查 (图斑编号, ") + Bracketed(surveyColumns) +
                           QStringLiteral(") select ?, ") + Bracketed(surveyColumns) +
                           QStringLiteral(" from 调查 where 图斑编号 = ?"),
                       {id, source});
    if (!surveyRow) return false;
    // Co-owners, each under a new id.
    QStringList owners;
    if (!Column(QStringLiteral("select 编号 from 共有权利人 where 图斑编号 = ?"), {source}, &owners))
      return false;
    QStringList ownerColumns = Columns(QStringLiteral("共有权利人"));
    ownerColumns.removeAll(QStringLiteral("编号"));
    ownerColumns.removeAll(QStringLiteral("图斑编号"));
    // Copied one at a time because every copy needs its own new id; a single insert from a select
    // would bind one id for all owners.
    for (const QString& owner : owners)
      if (!unit.Run(QStringLiteral("insert into 共有权利人 (编号, 图斑编号, ") + Bracketed(ownerColumns) +
                        QStringLiteral(") select ?, ?, ") + Bracketed(ownerColumns) +
                        QStringLiteral(" from 共有权利人 where 编号 = ?"),
                    {myVBApi().SoleID(), id, owner}))
        return false;
    // The household of the source takes the piece; the regroup puts it on a certificate.
    bool ok = true;
    const QString household = HouseholdOf(source, &ok);
    if (!ok) return false;
    if (household.isEmpty()) return true;
    mHouseholds.insert(household);
    // The piece takes the household's next 图斑号: after 1, 2 and 4 it gets 5, and 1 when there are
    // none. The aggregate yields one row even without a match, so the insert always has a row to
    // add. Further pieces count on from it, as each statement sees the rows before it.
    return unit.Run(QStringLiteral("insert into 林户图斑 (林户编号, 图斑编号, 图斑号) select ?, ?, "
                                   "coalesce(max(图斑号), 0) + 1 from 林户图斑 where 林户编号 = ?"),
                    {household, id, household});
  }

  bool ChangeRecord(SaveUnit& unit, int fid, const mo::Shape& shape) {
    // A record that no longer exists counts as done, not as a failure.
    if (!mStore->Live(fid)) return true;
    QList<QPair<QString, QVariant>> changes;
    const QVariant area = AreaOf(shape);
    if (mPatches && area.isValid()) {
      // The register and the layer get the same area value in one unit, so the two cannot drift
      // apart.
      if (!AreaRows(unit, PatchId(fid), area.toDouble())) return false;
      changes.append({kAreaField, area});
    }
    return unit.Change(fid, unit.Values(fid, changes), shape);
  }

  bool Fold(SaveUnit& unit, int fid, int into) {
    if (!mStore->Live(fid)) return true;
    const QString gone = mPatches ? PatchId(fid) : QString();
    if (!gone.isEmpty()) {
      // Owners the kept patch already has are deleted first, then the rest are moved, so none is
      // doubled. The comparison uses "is" because it also matches null with null: two owners of
      // the same name, both without 身份证号, count as one. Without a kept patch id nothing moves, and
      // the owners go with the other rows below.
      const QString kept = PatchId(into);
      bool ok = true;
      // Noted for the regroup, which has to clear the link row that this function leaves behind.
      const QString household = HouseholdOf(gone, &ok);
      if (!ok) return false;
      if (!household.isEmpty()) mHouseholds.insert(household);
      // Co-owners move to the kept patch unless it has them already; the
      // folded patch's own rows go (its link row goes with the regroup,
      // which also drops the contract and certificate it leaves empty).
      if (!kept.isEmpty() &&
          (!unit.Run(QStringLiteral("delete from 共有权利人 where 图斑编号 = ? and exists (select 1 "
                                    "from 共有权利人 k where k.图斑编号 = ? and k.户主姓名 is "
                                    "共有权利人.户主姓名 and k.身份证号 is 共有权利人.身份证号)"),
                     {gone, kept}) ||
           !unit.Run(QStringLiteral("update 共有权利人 set 图斑编号 = ? where 图斑编号 = ?"), {kept, gone})))
        return false;
      // Rows that refer to the patch go before its row in 图斑. The first statement finds owners
      // only when they were not moved above.
      for (const char* sql : {"delete from 共有权利人 where 图斑编号 = ?", "delete from 调查 where 图斑编号 = ?",
                              "delete from 公益林 where 图斑编号 = ?", "delete from 图斑 where 编号 = ?"})
        if (!unit.Run(QString::fromUtf8(sql), {gone})) return false;
    }
    return unit.Remove(fid);
  }

  // Held by reference, so the edit must outlive the writer; CommitShapeEdit uses the writer within
  // one expression.
  const ShapeEdit& mEdit;
  // Must stay declared before mStore, whose initialiser reads it.
  std::shared_ptr<mo::Recordset> mRs;
  std::shared_ptr<mo::FeatureStore> mStore;
  bool mPatches = false;
  // A set, so a household that several pieces or folds touch is regrouped once.
  QSet<QString> mHouseholds;
};

}  // namespace

bool CommitShapeEdit(MoEdit& engine, const ShapeEdit& edit) {
  // Nothing to write counts as success, without a role check or a signal.
  if (edit.Empty()) return true;
  if (!Writer(engine, edit).Run()) return false;
  // A piece cut from a record joins its household, a fold leaves one: the
  // households' certificates are regrouped. A new shape of no source joins none.
  const bool regrouped = !edit.merged.empty() ||
                         std::any_of(edit.added.begin(), edit.added.end(),
                                     [](const ShapeEdit::Piece& piece) { return piece.source >= 0; });
  // Sent after Run has returned, when the unit is finished and gone, so listeners read the saved
  // state.
  if (regrouped) Q_EMIT engine.RecordsChanged();
  return true;
}
