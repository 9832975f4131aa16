#pragma once
// The input rules of the data-entry control's editors, key by key: which
// editor serves a cell, which characters each editor lets through, how the
// ownership and date editors select and step their parts, and the checks of
// e-mail addresses and identity numbers made on leaving. Pure functions, so
// that the rules are checked as tables; the widget applies them.

#include <QDate>
#include <QString>

#include "controls/dataface/DataFaceConfig.h"

namespace dataface {

enum class Editor { TextText, TextNum, TextDate, TextQS, TextEmail, TextSFZ, Combo1, Combo2 };

// A cell with a value table gets a list editor (Combo1 when only listed
// values may be chosen), whatever its type; otherwise the type picks the
// editor by exact comparison.
Editor EditorFor(const FieldDefinition& def);

// The character `key` (VB KeyAscii: 8 Backspace, 13 Enter, else the
// character's code) typed into `editor` holding `text` (selection included):
// the key that goes through, or 0 when it is refused. The identity-number
// editor turns a lower-case "x" into "X".
int FilterKey(Editor editor, const QString& text, int key);

// The part k (from 1) of a text of parts joined by "-": its 1-based start and
// its length. False (start and length untouched) when there is no part k.
bool FindPart(const QString& text, int k, int* start, int* length);

// Ownership codes: four parts of the cycle 国 集 个 合 它 joined by "-".
struct Stepped {
  QString text;
  int selStart = 0;  // 0-based start of the selected part
  int selLength = 0;
};
// The entry step: a text without exactly three "-" becomes "国-国-国-国",
// then its last seven characters, with part `part` (0 to 3) selected.
Stepped OwnershipEntry(const QString& text, int part);
// Up (next value of the cycle; a value outside it becomes 集) or Down (the
// previous; outside: 它) on part `part`, then the entry step.
Stepped OwnershipStep(const QString& text, int part, bool up);
// The part after an arrow: Right next, Left previous, with wrap.
int NextPart(int part, int parts, bool right);

// Dates: year-month-day, numbers without leading zeros.
QString DateText(const QDate& d);
// The entry step: a text that is no valid calendar date becomes `today`,
// with part `part` (0 year, 1 month, 2 day) selected.
Stepped DateEntry(const QString& text, int part, const QDate& today);
// Up or Down on the part: year 2051 wraps to 1900 and 1899 to 2050, month 13
// to 1 and 0 to 12, day 32 to 1 and 0 to 31; a result that is no date (31
// April, 29 February of a common year) becomes `today`.
Stepped DateStep(const QString& text, int part, bool up, const QDate& today);
// A text that reads as a calendar date in the editor's form (leap years
// counted).
bool ReadDate(const QString& text, QDate* date = nullptr);

// An e-mail address: one "@", a local part of letters, digits and . _ - +,
// a domain of labels of letters, digits and "-" with a top-level label of
// two letters or more.
bool IsEmail(const QString& text);
// A resident identity number: 15 digits, or 17 digits and the ISO 7064
// MOD 11-2 check character ("X" for 10, a lower-case "x" accepted).
bool IsIdentityCard(const QString& text);

}  // namespace dataface
