#pragma once
// The register's side of the central database (myDbWeb): certificate
// numbers handed out per unit from qovantrel.Forest_Card, the upload of the
// county's approved and issued certificates into it, and the unit's
// management password kept in qovantrel.Forest_UnitParameter.
//
// The unit is the county of the user context (myUnitCode()); it must be six
// digits, or nothing central is read or written. Ids and codes reach the
// project database as bound values; the central connection binds none, so
// there texts are quoted literals with their quotes doubled and numbers are
// written only after they were parsed.
//
// A number is taken in one transaction of the central connection: the codes
// in use are read, the lowest free one is inserted, and the unique key on
// (UnitID, Code) turns a second installation's insert of the same code into
// a failure, after which the allocation starts again (a bounded number of
// times). On the embedded central file the transaction holds the write lock
// from its start. The key is looked for before each allocation; a table
// without it gets it when the login may add it, else no number is handed
// out and a message says why.
//
// The management password is stored as its salted hash (the scheme of the
// Jet password stamp). A clear value that an older installation stored is
// accepted once and replaced by its hash; a missing or empty value is created
// from the installation's setting (Management/DefaultPassword). That setting
// ships empty: a unit without a password then gets its first one from the
// head at the first approval, typed twice in masked entries; an empty one is
// never stored.

#include <QList>
#include <QString>
#include <functional>

namespace mFunction {

// The project's half of taking a number: writes `number` into the project
// database and answers whether it did (its error shown when not).
using RecordNumber = std::function<bool(const QString& number)>;

// The number of certificate `certificateID` (林权证.编号): the issue year,
// "_" and the lowest positive code the unit has not used in any year. The
// row of Forest_Card is written before the number is returned. "" after the
// message "网络连接失败,无法新获取林权证号！" when no number could be had, or
// after the refusal of a Forest_Card without its unique key.
//
// With `record`, the number is taken in one step with the project's write:
// `record` runs in a transaction of myDbProject while the central row is
// still uncommitted, the central row commits only when `record` succeeded,
// and the project's transaction after it. A number the project does not
// take is given back (no row stays) and "" is the result, with no message of
// its own. Only a failure between the two commits (the process ended, the
// server lost while giving back) leaves a row that no certificate carries;
// UnrecordedCertificateNumbers lists those.
QString FetchCentralCertificateNumber(const QString& certificateID,
                                      const RecordNumber& record = RecordNumber());

// A row of Forest_Card.
struct CentralNumber {
  qint64 code = 0;
  QString year, systemID, sumu, gacha, name;
};

// The unit's numbers taken for a certificate of the open project that the
// certificate does not carry (taken and never recorded, or cleared since by
// 重新审批 or 重新申请), by code. False when either database could not be
// read (its error shown).
bool UnrecordedCertificateNumbers(QList<CentralNumber>* numbers);

// The numbers of UnrecordedCertificateNumbers that may be freed: those of
// certificates with no booklet page printed (a printed page carries its
// number whatever the certificate holds now). False as above.
bool FreeableCertificateNumbers(QList<CentralNumber>* numbers);

// Deletes the unit's row of Forest_Card with code `code` in year `year`
// (its error shown); false when the statement failed.
bool DeleteCentralNumber(qint64 code, int year);

// The command 上传林权证: after the confirmation and the management password,
// writes every certificate of the county in state "待打印" or "正常" into
// Forest_Card, logs what it cannot write and opens the log.
void UploadCertificatesToCentral();

// The management-password dialogue of approval and upload: reads the unit's
// password (`unreachableMessage` and False when it cannot be read), asks for
// it in a masked entry ("请输入管理密码:", "输入") and answers True when the
// typed text equals it exactly; otherwise shows "管理密码错误！". A unit that
// has none, on an installation without an initial password, gets its first
// one here from the head: typed twice ("本单位尚未设置管理密码,请设置管理密码:",
// "请再次输入管理密码:"), stored, and True; two different texts or an empty
// one store nothing. Any other role is told to let the head set it.
bool AskManagementPassword(const QString& unreachableMessage);

// Checks `typed` against the unit's management password (exact; a clear
// value or an older hash of an older installation is replaced by a current
// hash when it matches).
// A unit without one takes the installation's initial password when the
// administrator set one (Management/DefaultPassword); none is built in.
enum class PasswordCheck { Accepted, Wrong, Unreachable, NotSet };
PasswordCheck CheckManagementPassword(const QString& typed);

// Stores `password` as the unit's management password (its salted hash,
// win::HashPassword).
// False when the password is empty or the value is not written.
bool SetManagementPassword(const QString& password);

}  // namespace mFunction
