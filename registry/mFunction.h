#pragma once
// mFunction: the register's shared routines, free functions with no state of
// their own. They work on the open project database (myDbProject()).
//
// Regrouping puts every patch of a household on exactly one certificate and
// one contract. A "申请" certificate serves one key group of one household
// (village, land ownership, tree ownership, co-owner flag) and holds at most
// six of its patches, taken in 图斑号 order; certificates past application
// keep their patches. Contracts follow the certificates. The whole regroup of
// a household runs in one transaction; a failed read rolls it back, so that
// the household is left as it was and the next regroup starts afresh.
//
// The routines of patch derived data are in PatchData.h.

#include <QString>
#include <set>

class VBDbOper;

namespace mFunction {

// ---- grouping into certificates and contracts -------------------------------
// Regroups the household: removes the link rows of vanished patches (with the
// contracts and "申请" certificates they leave empty), puts every patch
// without a certificate on one, packs the "申请" certificates, then the
// contracts (GroupHouseholdContracts). Shows nothing of its own; a failing
// statement shows the provider's error box.
void GroupHouseholdCertificates(const QString& householdId);
// The one query a regroup starts with (the household id its parameter): the
// household's link rows with their patches' keys, certificates and contracts,
// and the link rows of other households on each certificate and contract.
const QString& HouseholdLinkQuery();
// The contract half of the regroup: contract forms from 林木权属, a contract
// for every patch without one, and the packing of contracts of patches on
// "申请" certificates. Called by GroupHouseholdCertificates.
void GroupHouseholdContracts(const QString& householdId);
// Inserts one 合同 row with the default terms for the patch of the household;
// the new id, or "" when the insert failed.
QString CreateContract(const QString& householdId, const QString& patchId);
// The lowest contract number (1, 2, …) that no contract of the form joined to
// a patch of the village carries.
int NextContractNumber(const QString& villageCode, const QString& contractForm);
// The contract numbers taken in the village and form: those that the
// contracts of the form joined through 林户图斑 to a patch of the village
// carry, whatever their certificates' state. Read on `db` (a run numbering on
// a connection of its own); False when the query failed.
bool TakenContractNumbers(VBDbOper& db, const QString& villageCode, const QString& contractForm,
                          std::set<qint64>* taken);
// The lowest number of `from` or more (at least 1) that `taken` lacks.
int LowestFreeContractNumber(const std::set<qint64>& taken, qint64 from = 1);

// While one lives, the contract numbers taken in a village and form are read
// once and then kept by the regroup's own changes, so that a run regrouping
// many households of a village (an import) does not read the village again
// for every new contract. Only for runs that change contracts, their numbers
// and forms, and the link rows through the regroup alone while it lives;
// Forget() drops what is kept (after a rollback, or a contract number
// written by other code).
class ContractNumberScope {
 public:
  ContractNumberScope();
  ~ContractNumberScope();
  ContractNumberScope(const ContractNumberScope&) = delete;
  ContractNumberScope& operator=(const ContractNumberScope&) = delete;
  static void Forget();
};

// The township and village names of a village code as 视图_地区管理 gives
// them; False when the village or its township has no row in 地区管理.
bool RegionNames(const QString& villageCode, QString* township, QString* village);

}  // namespace mFunction
