#pragma once
// Rules that the layer import and the archive import share: how an identity
// number finds its household, and how a contract's term ends once an import
// gave it a start or a period.

#include <QDate>
#include <QString>

namespace ImportRules {

// An identity number of card length (15 or 18 characters) finds its
// household by the number alone, in any village, whether or not its check
// character fits.
bool IdentityNumberLength(const QString& idNumber);

// The end of contract `contractId`'s term after an import that gives it
// `start` (invalid: none) and/or `years` (empty: none): the start, the
// import's or else the contract's, plus the period, the import's or else the
// contract's. *end is invalid when the import gave neither or either is
// missing (the stored end then stays). False, with *error, when the contract
// cannot be read from the project database.
bool ContractEnd(const QString& contractId, const QDate& start, const QString& years, QDate* end,
                 QString* error);

}  // namespace ImportRules
