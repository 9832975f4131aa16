// Regrouping of a household into certificates and contracts.
//
// The household's link rows are read once into a small model (patch, 图斑号,
// certificate, contract, grouping key), with their certificates' states and
// their contracts; every change is written to the database first and to the
// model only when the statement succeeded, so the model always mirrors the
// database and the passes share it. What other households hold is read from
// the database through the indexes of 林户图斑 (by certificate, by contract),
// in the query of the link rows itself; nothing reads a whole table.
//
// Sharing: a "申请" certificate or a contract of patches on "申请"
// certificates serves one key group of one household. In the packing walk a
// slot (certificate or contract) becomes the current one of at most one group;
// a group that meets a slot another group has taken, or one that patches of
// another household share, moves its patch out instead. Candidates for a
// patch that joins or moves are slots holding patches of its key group only,
// taken by the lowest 图斑号 they hold, then by id. A household regrouped twice
// with nothing changed in between therefore stays as it is.

#include "registry/mFunction.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "data/VBDbOper.h"
#include "databound/VBSQL.h"
#include "foundation/VBApi.h"
#include "foundation/VBNormal.h"
#include "platform/vb/Conversion.h"
#include "platform/vb/Strings.h"

namespace mFunction {

namespace {

const QString kApplying = QStringLiteral("申请");
constexpr int kPatchesPerCertificate = 6;

// The grouping key of a patch, compared as trimmed texts.
struct Key {
  QString village, land, trees, coOwner;
  bool operator==(const Key& o) const = default;
  bool operator<(const Key& o) const {
    if (village != o.village) return village < o.village;
    if (land != o.land) return land < o.land;
    if (trees != o.trees) return trees < o.trees;
    return coOwner < o.coOwner;
  }
};

struct Row {
  QString patch;
  qint64 number = 0;  // 图斑号
  QString certificate, contract;
  bool exists = false;  // the patch has its 图斑 row
  Key key;
  QVariant village;  // 嘎查村编号 as stored
  // For the contract forms, as loaded: 合同编号 as stored, its 合同 row's
  // 合同形式 and whether there is one, and 林木权属 trimmed.
  QVariant contractStored, form;
  bool contractRow = false;
  QString trees;
};

// The contract numbers taken per (village, form) while a scope lives: each
// set as TakenContractNumbers read it, with the numbers of contracts joined
// to a patch of the village since. Any change that could take a number away
// drops them all.
struct TakenNumbers {
  struct Set {
    std::set<qint64> taken;
    // No number below it is free: the set only grows while it is kept.
    qint64 free = 1;
  };
  int scopes = 0;
  std::map<std::pair<QString, QString>, Set> sets;
};
TakenNumbers& Taken() {
  static TakenNumbers t;
  return t;
}

// A patch of `village` (as stored) was put on `contract`: its number is
// taken in the village for its form.
void NoteJoined(const QVariant& village, const QString& contract) {
  TakenNumbers& t = Taken();
  if (t.sets.empty() || contract.isEmpty() || village.isNull()) return;
  const QString code = village.toString();
  const auto known = t.sets.lower_bound({code, QString()});
  if (known == t.sets.end() || known->first.first != code) return;
  ado::Recordset rs;
  if (!myDbProject().Query(QStringLiteral("select 合同字号, 合同形式 from 合同 where 编号 = ?"),
                           {contract}, rs, false)) {
    t.sets.clear();
    return;
  }
  if (rs.Eof() || rs.Fields(0).Value().isNull() || rs.Fields(1).Value().isNull()) return;
  const auto set = t.sets.find({code, rs.Fields(1).Value().toString()});
  if (set != t.sets.end()) set->second.taken.insert(rs.Fields(0).Value().toLongLong());
}

enum class Slot { Certificate, Contract };

QString Column(Slot s) {
  return s == Slot::Certificate ? QStringLiteral("林权证编号") : QStringLiteral("合同编号");
}

class Regroup {
 public:
  explicit Regroup(const QString& household) : mHousehold(household), mDb(myDbProject()) {}

  // Reads the household's link rows with their patches' keys, and what is
  // known at once of their slots: each certificate's state, whether each
  // contract exists, and the link rows of other households on each (counted
  // through the indexes of 林户图斑 by certificate and by contract).
  bool Load() {
    mRows.clear();
    // A slot is learned here only where the link row holds its id as it is
    // looked up (trimmed); another is read when it is first asked for.
    return Rows(HouseholdLinkQuery(), {mHousehold}, [&](const QVector<QVariant>& v) {
      Row r;
      r.patch = v[0].toString();
      r.number = v[1].toLongLong();
      r.certificate = Text(v[2]);
      r.contract = Text(v[3]);
      r.exists = !v[4].isNull();
      r.key = {Text(v[5]), Text(v[6]), Text(v[7]),
               v[8].toLongLong() > 0 ? QStringLiteral("1") : QStringLiteral("0")};
      r.village = v[5];
      r.contractStored = v[3];
      r.contractRow = !v[11].isNull();
      r.form = v[12];
      r.trees = v[13].toString();
      if (!r.certificate.isEmpty() && v[2].toString() == r.certificate &&
          !mStates.contains(r.certificate)) {
        std::optional<QString> state;
        if (!v[9].isNull()) state = Text(v[10]);
        mStates.insert(r.certificate, state);
        mForeignCertificates.insert(r.certificate, v[14].toInt());
      }
      if (!r.contract.isEmpty() && v[3].toString() == r.contract && !mContracts.contains(r.contract)) {
        mContracts.insert(r.contract, !v[11].isNull());
        mForeignContracts.insert(r.contract, v[15].toInt());
      }
      mRows.push_back(r);
    });
  }
  bool HasRows() const { return !mRows.empty(); }

  // Pass 1 of certificates (slot Certificate) or of contracts: vanished
  // patches cleaned up, a slot for every patch without a valid one.
  bool FirstPass(Slot s) {
    for (size_t i = 0; i < mRows.size();) {
      if (!mRows[i].exists) {
        bool removed = false;
        if (!RemoveVanished(i, &removed)) return false;
        if (!removed) ++i;
        continue;
      }
      Row& r = mRows[i];
      bool valid = false;
      if (!SlotValid(s, SlotOf(r, s), &valid)) return false;
      if (!valid) {
        std::vector<QString> candidates;
        if (!Candidates(s, r, QString(), &candidates)) return false;
        QString target;
        if (!candidates.empty())
          target = candidates.front();
        else if (s == Slot::Certificate)
          target = NewCertificate();
        else
          target = NewContract(r);
        // A failed contract insert leaves the empty id; the next regroup tries again.
        if (s == Slot::Contract || !target.isEmpty()) SetSlot(r, s, target);
      }
      ++i;
    }
    return true;
  }

  // The packing walk over the patches on "申请" certificates.
  bool Walk(Slot s) {
    std::vector<size_t> order;
    for (size_t i = 0; i < mRows.size(); ++i) {
      const Row& r = mRows[i];
      if (!r.exists) continue;
      bool applying = false;
      if (!OnApplying(r, &applying)) return false;
      if (!applying) continue;
      if (s == Slot::Contract) {
        bool valid = false;
        if (!SlotValid(s, r.contract, &valid)) return false;
        if (!valid) continue;
      }
      order.push_back(i);
    }
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
      const Row& x = mRows[a];
      const Row& y = mRows[b];
      if (!(x.key == y.key)) return x.key < y.key;
      if (x.number != y.number) return x.number < y.number;
      if (SlotOf(x, s) != SlotOf(y, s)) return SlotOf(x, s) < SlotOf(y, s);
      return x.patch < y.patch;
    });

    std::optional<Key> previous;
    QString current;
    int counter = 0;
    QSet<QString> taken;  // slots that have been the current one of a group
    // r's slot becomes the current one, unless another group has taken it or
    // it serves someone else: then r moves out and its target is current.
    auto startOn = [&](Row& r, const QString& on) {
      bool shared = false;
      if (!Shared(s, on, r.key, &shared)) return false;
      if (taken.contains(on) || shared) {
        QString target;
        if (!MoveOut(s, r, &target)) return false;
        current = target.isEmpty() ? on : target;
      } else {
        current = on;
      }
      taken.insert(current);
      counter = 1;
      return true;
    };
    for (size_t i : order) {
      Row& r = mRows[i];
      const QString on = SlotOf(r, s);
      if (!previous || !(*previous == r.key)) {
        if (!startOn(r, on)) return false;
        previous = r.key;
      } else if (on == current) {
        ++counter;
        if (s == Slot::Certificate && counter > kPatchesPerCertificate) {
          QString ignored;
          if (!MoveOut(s, r, &ignored)) return false;
        }
      } else if (++counter <= kPatchesPerCertificate) {
        if (SetSlot(r, s, current) && !DeleteIfEmpty(s, on)) return false;
      } else if (!startOn(r, on)) {
        return false;
      }
    }
    return true;
  }

  // 合同形式 of the household's contracts after 林木权属 of their patches:
  // 其它承包形式 for a contract with a patch of 集体 or 国有 trees, else
  // 家庭承包形式 for one with a patch of 个体 trees. Only the contracts whose
  // form changes are written.
  void ContractForms() {
    const QString family = QStringLiteral("家庭承包形式"), other = QStringLiteral("其它承包形式");
    struct Form {
      QVariant now;
      bool family = false, other = false;
    };
    // By the contract's id as the link rows hold it, as the join matches it.
    std::map<QString, Form> forms;
    for (const Row& r : mRows) {
      if (!r.exists || !r.contractRow) continue;
      Form& f = forms[r.contractStored.toString()];
      f.now = r.form;
      if (r.trees == QStringLiteral("个体")) f.family = true;
      if (r.trees == QStringLiteral("集体") || r.trees == QStringLiteral("国有")) f.other = true;
    }
    for (const auto& [id, f] : forms) {
      if (!f.family && !f.other) continue;
      const QString& form = f.other ? other : family;
      if (!f.now.isNull() && f.now.toString() == form) continue;
      if (mDb.Query(QStringLiteral("update 合同 set 合同形式 = ? where 编号 = ?"), {form, id}, true))
        for (Row& r : mRows)
          if (r.contractStored.toString() == id) r.form = form;
      Taken().sets.clear();
    }
  }

 private:
  // The rows of a query, one at a time (no recordset is made for them).
  bool Rows(const QString& sql, const QVariantList& params,
            const std::function<void(const QVector<QVariant>&)>& row) {
    return mDb.ReadRows(sql, params, nullptr, [&](const QVector<QVariant>& v) {
      row(v);
      return true;
    });
  }
  // A value as VBNormal::FieldValue gives a field's: trimmed, "" for NULL.
  static QString Text(const QVariant& v) { return vb::IsNull(v) ? QString() : vb::Trim(vb::CStr(v)); }

  static QString& SlotOf(Row& r, Slot s) {
    return s == Slot::Certificate ? r.certificate : r.contract;
  }
  static const QString& SlotOf(const Row& r, Slot s) {
    return s == Slot::Certificate ? r.certificate : r.contract;
  }

  // The state of a certificate (none when there is no such certificate).
  bool CertificateState(const QString& id, std::optional<QString>* state) {
    state->reset();
    if (id.isEmpty()) return true;
    auto it = mStates.constFind(id);
    if (it != mStates.constEnd()) {
      *state = *it;
      return true;
    }
    ado::Recordset rs;
    if (!mDb.Query(QStringLiteral("select 状态 from 林权证 where 编号 = ?"), {id}, rs, true))
      return false;
    if (!rs.Eof()) *state = myVBNormal().FieldValue(rs.Fields(0));
    mStates.insert(id, *state);
    return true;
  }
  bool IsApplying(const QString& certificate, bool* applying) {
    std::optional<QString> state;
    if (!CertificateState(certificate, &state)) return false;
    *applying = state && *state == kApplying;
    return true;
  }
  bool OnApplying(const Row& r, bool* applying) { return IsApplying(r.certificate, applying); }

  bool SlotValid(Slot s, const QString& id, bool* valid) {
    if (id.isEmpty()) {
      *valid = false;
      return true;
    }
    if (s == Slot::Certificate) {
      std::optional<QString> state;
      if (!CertificateState(id, &state)) return false;
      *valid = state.has_value();
      return true;
    }
    auto it = mContracts.constFind(id);
    if (it != mContracts.constEnd()) {
      *valid = *it;
      return true;
    }
    ado::Recordset rs;
    if (!mDb.Query(QStringLiteral("select 编号 from 合同 where 编号 = ?"), {id}, rs, true))
      return false;
    *valid = !rs.Eof();
    mContracts.insert(id, *valid);
    return true;
  }

  // Link rows of other households that name the slot (they do not change
  // while this household is regrouped).
  bool Foreign(Slot s, const QString& id, int* count) {
    QHash<QString, int>& cache = s == Slot::Certificate ? mForeignCertificates : mForeignContracts;
    auto it = cache.constFind(id);
    if (it != cache.constEnd()) {
      *count = *it;
      return true;
    }
    ado::Recordset rs;
    if (!mDb.Query(QStringLiteral("select count(*) from 林户图斑 where %1 = ? and 林户编号 <> ?")
                       .arg(Column(s)),
                   {id, mHousehold}, rs, true) ||
        rs.Eof())
      return false;
    *count = rs.Fields(0).Value().toInt();
    cache.insert(id, *count);
    return true;
  }

  int HouseholdCount(Slot s, const QString& id) const {
    return int(std::count_if(mRows.begin(), mRows.end(),
                             [&](const Row& r) { return SlotOf(r, s) == id; }));
  }

  // True when the slot serves someone else as well: patches of another
  // household, or a patch of another key group of this household that comes
  // first on it (lowest 图斑号), whose group keeps the slot.
  bool Shared(Slot s, const QString& id, const Key& key, bool* shared) {
    int foreign = 0;
    if (!Foreign(s, id, &foreign)) return false;
    *shared = foreign > 0;
    const Row* first = nullptr;
    for (const Row& r : mRows) {
      if (!r.exists || SlotOf(r, s) != id) continue;
      bool applying = false;
      if (!OnApplying(r, &applying)) return false;
      if (!applying) continue;
      if (!first || r.number < first->number ||
          (r.number == first->number && r.patch < first->patch))
        first = &r;
    }
    if (first && !(first->key == key)) *shared = true;
    return true;
  }

  // Slots other than `except` that patches of r's key group hold (contracts:
  // of patches on "申请" certificates), r not counted, holding nothing of
  // another group or household, below six patches for certificates; by the
  // lowest 图斑号 they hold, then by id.
  bool Candidates(Slot s, const Row& p, const QString& except, std::vector<QString>* out) {
    struct Tally {
      int count = 0;
      qint64 lowest = 0;
      bool mixed = false;
    };
    QHash<QString, Tally> tally;
    for (const Row& r : mRows) {
      if (&r == &p || !r.exists) continue;
      const QString& id = SlotOf(r, s);
      if (id.isEmpty() || id == except) continue;
      bool applying = false;
      if (!OnApplying(r, &applying)) return false;
      if (!applying) continue;
      Tally& t = tally[id];
      if (!(r.key == p.key)) {
        t.mixed = true;
        continue;
      }
      t.lowest = t.count == 0 ? r.number : std::min(t.lowest, r.number);
      ++t.count;
    }
    std::vector<std::pair<qint64, QString>> ranked;
    for (auto it = tally.constBegin(); it != tally.constEnd(); ++it) {
      const Tally& t = it.value();
      if (t.count == 0 || t.mixed) continue;
      if (s == Slot::Certificate && t.count >= kPatchesPerCertificate) continue;
      bool valid = false;
      if (!SlotValid(s, it.key(), &valid)) return false;
      if (!valid) continue;
      int foreign = 0;
      if (!Foreign(s, it.key(), &foreign)) return false;
      if (foreign > 0) continue;
      ranked.emplace_back(t.lowest, it.key());
    }
    std::sort(ranked.begin(), ranked.end());
    out->clear();
    for (const auto& [lowest, id] : ranked) out->push_back(id);
    return true;
  }

  bool SetSlot(Row& r, Slot s, const QString& id) {
    if (!mDb.Query(QStringLiteral("update 林户图斑 set %1 = ? where 林户编号 = ? and 图斑编号 = ?")
                       .arg(Column(s)),
                   {id, mHousehold, r.patch}, true))
      return false;
    if (s == Slot::Contract) {
      // Leaving a contract may free its number in the village.
      if (!r.contract.isEmpty()) Taken().sets.clear();
      NoteJoined(r.village, id);
    }
    SlotOf(r, s) = id;
    return true;
  }

  QString NewCertificate() {
    const QString id = myVBApi().SoleID();
    if (!mDb.Query(QStringLiteral("insert into 林权证 (编号, 状态) values (?, ?)"), {id, kApplying},
                   true))
      return QString();
    mStates.insert(id, kApplying);
    mForeignCertificates.insert(id, 0);
    return id;
  }
  QString NewContract(const Row& r) {
    const QString id = CreateContract(mHousehold, r.patch);
    if (!id.isEmpty()) {
      mContracts.insert(id, true);
      mForeignContracts.insert(id, 0);
    }
    return id;
  }

  // Moves r out of its slot onto the first candidate or a new slot; the
  // target in *target ("" when none could be made: r stays where it is).
  bool MoveOut(Slot s, Row& r, QString* target) {
    const QString from = SlotOf(r, s);
    std::vector<QString> candidates;
    if (!Candidates(s, r, from, &candidates)) return false;
    *target = !candidates.empty() ? candidates.front()
              : s == Slot::Certificate ? NewCertificate()
                                       : NewContract(r);
    if (target->isEmpty()) return true;
    if (!SetSlot(r, s, *target)) {
      target->clear();
      return true;
    }
    return DeleteIfEmpty(s, from);
  }

  // Deletes a "申请" certificate (with its booklet pages) or a contract that
  // no link row names any more.
  bool DeleteIfEmpty(Slot s, const QString& id) {
    if (id.isEmpty() || HouseholdCount(s, id) > 0) return true;
    int foreign = 0;
    if (!Foreign(s, id, &foreign)) return false;
    if (foreign > 0) return true;
    if (s == Slot::Contract) {
      if (mDb.Query(QStringLiteral("delete from 合同 where 编号 = ?"), {id}, true))
        mContracts.insert(id, false);
      Taken().sets.clear();
      return true;
    }
    // Certificates past application (submitted, approved, issued, cancelled)
    // are records of their own and keep their row and booklet pages.
    bool applying = false;
    if (!IsApplying(id, &applying)) return false;
    if (!applying) return true;
    if (mDb.Query(QStringLiteral("delete from 林权证本 where 林权证编号 = ?"), {id}, true) &&
        mDb.Query(QStringLiteral("delete from 林权证 where 编号 = ?"), {id}, true))
      mStates.insert(id, std::nullopt);
    return true;
  }

  // The link row of a vanished patch goes, with the contract and the
  // certificate it was the last to name.
  bool RemoveVanished(size_t i, bool* removed) {
    const Row r = mRows[i];
    *removed = false;
    if (!mDb.Query(QStringLiteral("delete from 林户图斑 where 林户编号 = ? and 图斑编号 = ?"),
                   {mHousehold, r.patch}, true))
      return true;
    mRows.erase(mRows.begin() + qsizetype(i));
    *removed = true;
    if (!r.contract.isEmpty()) Taken().sets.clear();
    return DeleteIfEmpty(Slot::Contract, r.contract) &&
           DeleteIfEmpty(Slot::Certificate, r.certificate);
  }

  QString mHousehold;
  VBDbOper& mDb;
  std::vector<Row> mRows;
  QHash<QString, std::optional<QString>> mStates;  // certificate -> state, none when missing
  QHash<QString, bool> mContracts;  // contract -> exists
  QHash<QString, int> mForeignCertificates, mForeignContracts;
};

// Runs `body` in one transaction of the project connection: committed when it
// returns true, rolled back when a read failed.
template <class F>
void InTransaction(F body) {
  ado::Connection& c = myDbProject().Connection;
  const bool inTransaction = c.BeginTrans();
  const bool ok = body();
  if (!inTransaction) return;
  if (!(ok ? c.CommitTrans() : c.RollbackTrans()) || !ok) Taken().sets.clear();
}

// The contract half; `loaded` when the model mirrors the link rows already
// (the forms it writes are not part of it).
bool Contracts(Regroup& g, bool loaded) {
  if (!loaded && !g.Load()) return false;
  g.ContractForms();
  return g.FirstPass(Slot::Contract) && g.Walk(Slot::Contract);
}

// The township and village names of a village code, as 视图_地区管理 gives
// them: both rows must exist.
bool VillageNames(const QString& villageCode, QString* township, QString* village) {
  if (villageCode.size() != 10) return false;
  ado::Recordset rs;
  if (!myDbProject().Query(QStringLiteral("select 编号, 名称 from 地区管理 where 编号 in (?, ?)"),
                           {villageCode, villageCode.left(8)}, rs, true))
    return false;
  bool hasVillage = false, hasTownship = false;
  for (; !rs.Eof(); rs.MoveNext()) {
    const QString code = rs.Fields(0).Value().toString();
    const QString name = myVBNormal().FieldValue(rs.Fields(1));
    if (code == villageCode) {
      *village = name;
      hasVillage = true;
    } else {
      *township = name;
      hasTownship = true;
    }
  }
  return hasVillage && hasTownship;
}

}  // namespace

const QString& HouseholdLinkQuery() {
  static const QString sql = QStringLiteral(
      "select l.图斑编号, l.图斑号, l.林权证编号, l.合同编号, t.编号, t.嘎查村编号, t.林地权属, "
      "t.林木权属, (select count(*) from 共有权利人 g where g.图斑编号 = l.图斑编号), c.编号, "
      "c.状态, h.编号, h.合同形式, trim(t.林木权属), (select count(*) from 林户图斑 x where "
      "x.林权证编号 = l.林权证编号 and x.林户编号 <> l.林户编号), (select count(*) from 林户图斑 x "
      "where x.合同编号 = l.合同编号 and x.林户编号 <> l.林户编号) from ((林户图斑 l left join 图斑 "
      "t on t.编号 = l.图斑编号) left join 林权证 c on c.编号 = l.林权证编号) left join 合同 h on "
      "h.编号 = l.合同编号 where l.林户编号 = ?");
  return sql;
}

bool RegionNames(const QString& villageCode, QString* township, QString* village) {
  return VillageNames(villageCode, township, village);
}

void GroupHouseholdCertificates(const QString& householdId) {
  InTransaction([&] {
    Regroup g(householdId);
    if (!g.Load()) return false;
    if (!g.HasRows()) return true;
    // Every change is in the model as well: no second read.
    return g.FirstPass(Slot::Certificate) && g.Walk(Slot::Certificate) && Contracts(g, true);
  });
}

void GroupHouseholdContracts(const QString& householdId) {
  InTransaction([&] {
    Regroup g(householdId);
    return Contracts(g, false);
  });
}

QString CreateContract(const QString& householdId, const QString& patchId) {
  VBDbOper& db = myDbProject();
  VBNormal& n = myVBNormal();
  ado::Recordset rs;
  if (!db.Query(QStringLiteral("select 嘎查村编号, 林木权属 from 图斑 where 编号 = ?"), {patchId}, rs,
                true))
    return QString();
  const QString villageCode = rs.Eof() ? QString() : n.FieldValue(rs.Fields(0));
  // The patch is read through its village, as 视图_地区管理 joins it: an
  // unknown village leaves the village name and 林木权属 empty.
  QString township, villageName, trees;
  if (VillageNames(villageCode, &township, &villageName))
    trees = rs.Eof() ? QString() : n.FieldValue(rs.Fields(1));
  else
    villageName.clear();

  // The household's name as 视图_林户 gives it: only with a known village.
  QString householdName;
  if (db.Query(QStringLiteral("select 单位或个人, 嘎查村编号 from 林户 where 编号 = ?"), {householdId},
               rs, true) &&
      !rs.Eof()) {
    QString t, v;
    if (VillageNames(n.FieldValue(rs.Fields(1)), &t, &v)) householdName = n.FieldValue(rs.Fields(0));
  }

  const QString id = myVBApi().SoleID();
  const QString yes = QStringLiteral("是");
  VBSQL& record = myVBSQL();
  record.NewRecords(&db, QStringLiteral("合同"));
  record.AddRecord(QStringLiteral("编号"), id);
  const bool family = trees == QStringLiteral("个体");
  if (family || trees == QStringLiteral("国有") || trees == QStringLiteral("集体")) {
    const QString form = family ? QStringLiteral("家庭承包形式") : QStringLiteral("其它承包形式");
    record.AddRecord(QStringLiteral("林地所有权"), family ? QStringLiteral("否") : yes);
    record.AddRecord(QStringLiteral("林地使用权"), yes);
    record.AddRecord(QStringLiteral("森林或林木所有权"), yes);
    record.AddRecord(QStringLiteral("森林或林木使用权"), yes);
    record.AddRecord(QStringLiteral("林地所有权权利人"), family ? villageName : householdName);
    record.AddRecord(QStringLiteral("林地使用权权利人"), householdName);
    record.AddRecord(QStringLiteral("森林或林木所有权权利人"), householdName);
    record.AddRecord(QStringLiteral("森林或林木使用权权利人"), householdName);
    record.AddRecord(QStringLiteral("合同形式"), form);
    record.AddRecord(QStringLiteral("合同字号"),
                     QString::number(NextContractNumber(villageCode, form)));
  }
  const QDate today = QDate::currentDate();
  const QString start = today.toString(QStringLiteral("yyyy-MM-dd"));
  record.AddRecord(QStringLiteral("发包方"), villageName);
  record.AddRecord(QStringLiteral("承包方"), householdName);
  record.AddRecord(QStringLiteral("登记类型"), QStringLiteral("初始"));
  record.AddRecord(QStringLiteral("受理日期"), start);
  record.AddRecord(QStringLiteral("使用起期"), start);
  record.AddRecord(QStringLiteral("使用期"), QStringLiteral("70"));
  // 29 February plus 70 years is 28 February when that year has no 29th.
  record.AddRecord(QStringLiteral("使用止期"),
                   today.addYears(70).toString(QStringLiteral("yyyy-MM-dd")));
  record.AddRecord(QStringLiteral("支付方式"), QStringLiteral("现金支付"));
  record.AddRecord(QStringLiteral("主要材料"), QStringLiteral("林地权属证明"));
  return record.QueryInsert() ? id : QString();
}

int NextContractNumber(const QString& villageCode, const QString& contractForm) {
  TakenNumbers& t = Taken();
  if (t.scopes > 0) {
    const auto key = std::make_pair(villageCode, contractForm);
    auto it = t.sets.find(key);
    if (it == t.sets.end()) {
      std::set<qint64> used;
      if (!TakenContractNumbers(myDbProject(), villageCode, contractForm, &used))
        return LowestFreeContractNumber(used);
      it = t.sets.emplace(key, TakenNumbers::Set{std::move(used), 1}).first;
    }
    it->second.free = LowestFreeContractNumber(it->second.taken, it->second.free);
    return int(it->second.free);
  }
  std::set<qint64> used;
  TakenContractNumbers(myDbProject(), villageCode, contractForm, &used);
  return LowestFreeContractNumber(used);
}

ContractNumberScope::ContractNumberScope() { ++Taken().scopes; }
ContractNumberScope::~ContractNumberScope() {
  if (--Taken().scopes == 0) Taken().sets.clear();
}
void ContractNumberScope::Forget() { Taken().sets.clear(); }

bool TakenContractNumbers(VBDbOper& db, const QString& villageCode, const QString& contractForm,
                          std::set<qint64>* taken) {
  ado::Recordset rs;
  if (!db.Query(
          // The unary plus keeps SQLite from starting at the index of 合同形式
          // (every contract of the form in the county) instead of the
          // village's patches: on a county the regroup would slow down with
          // the square of its size.
          QStringLiteral("select distinct h.合同字号 from (图斑 t inner join 林户图斑 l on "
                         "l.图斑编号 = t.编号) inner join 合同 h on h.编号 = l.合同编号 where "
                         "t.嘎查村编号 = ? and +h.合同形式 = ?"),
          {villageCode, contractForm}, rs, true))
    return false;
  for (; !rs.Eof(); rs.MoveNext())
    if (!rs.Fields(0).Value().isNull()) taken->insert(rs.Fields(0).Value().toLongLong());
  return true;
}

int LowestFreeContractNumber(const std::set<qint64>& taken, qint64 from) {
  qint64 n = std::max<qint64>(from, 1);
  for (auto it = taken.lower_bound(n); it != taken.end() && *it == n; ++it) ++n;
  return int(n);
}

}  // namespace mFunction
