// The Jet functions the system's SQL calls, on the VB runtime. A NULL argument
// gives NULL (Nz, IsNull and the tests excepted); a value a conversion cannot
// take fails the statement, as Jet's "data type mismatch" does. Dates come
// and go as ISO text "yyyy-MM-dd HH:mm:ss".

#include <sqlite3.h>

#include <QDateTime>
#include <QVariant>
#include <algorithm>
#include <cmath>

#include "platform/ado/JetDialect.h"
#include "platform/vb/Conversion.h"
#include "platform/vb/DateTime.h"
#include "platform/vb/Strings.h"

namespace ado::jet {
namespace {

using Fn = void (*)(sqlite3_context*, int, sqlite3_value**);

// Keeps SQLite's storage class in the variant, so the vb conversions can tell a number from the
// same digits held as text. Text and blobs are copied, so the result does not depend on the SQLite
// value's lifetime. NULL becomes an invalid variant.
QVariant Arg(sqlite3_value* v) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
      return QVariant(qlonglong(sqlite3_value_int64(v)));
    case SQLITE_FLOAT:
      return QVariant(sqlite3_value_double(v));
    case SQLITE_TEXT:
      return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
    case SQLITE_BLOB:
      return QByteArray(static_cast<const char*>(sqlite3_value_blob(v)), sqlite3_value_bytes(v));
    default:
      return QVariant();
  }
}

bool Null(sqlite3_value* v) { return sqlite3_value_type(v) == SQLITE_NULL; }

QString Text(sqlite3_value* v) { return vb::CStr(Arg(v)); }

// The UTF-8 bytes die with this call, hence SQLITE_TRANSIENT, which makes SQLite take its own
// copy.
void ResultText(sqlite3_context* ctx, const QString& s) {
  const QByteArray u = s.toUtf8();
  sqlite3_result_text(ctx, u.constData(), int(u.size()), SQLITE_TRANSIENT);
}

// Whole numbers as integers, so that they read back (and concatenate) as VB
// shows them.
void ResultNumber(sqlite3_context* ctx, double d) {
  // The limit lies just under 2^53 (about 9.007e15), so every whole double below it is exact and
  // fits the cast to qint64. 12.0 goes back as the integer 12; 2.5 and 1e16 stay doubles.
  if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.0e15) {
    sqlite3_result_int64(ctx, qint64(d));
  } else {
    sqlite3_result_double(ctx, d);
  }
}

void ResultDate(sqlite3_context* ctx, const QDateTime& d) {
  ResultText(ctx, d.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

// Sets the context's error, which fails the running statement. It does not leave the calling
// function, so a caller must return without setting another result.
void Mismatch(sqlite3_context* ctx, const char* fn) {
  const QByteArray m = QByteArray("data type mismatch in ") + fn;
  sqlite3_result_error(ctx, m.constData(), int(m.size()));
}

// A whole-number argument (a count or position).
bool Count(sqlite3_context* ctx, sqlite3_value* v, const char* fn, qint64* n) {
  // On failure the error is already set, so callers only return. *n is written only on success and
  // then lies between 0 and the largest qint32.
  bool ok = false;
  const qint32 i = vb::CLng(Arg(v), &ok);
  if (!ok || i < 0) {
    Mismatch(ctx, fn);
    return false;
  }
  *n = i;
  return true;
}

// Expands to a return from the enclosing function, so it fits only void functions whose parameters
// are named ctx and argv. It stands before the conversions so that a NULL argument gives NULL
// instead of a mismatch.
#define NULL_GIVES_NULL(i)        \
  if (Null(argv[i])) {            \
    sqlite3_result_null(ctx);     \
    return;                       \
  }

void JetCLng(sqlite3_context* ctx, int, sqlite3_value** argv) {
  NULL_GIVES_NULL(0);
  bool ok = false;
  const qint32 v = vb::CLng(Arg(argv[0]), &ok);
  ok ? sqlite3_result_int64(ctx, v) : Mismatch(ctx, "CLng");
}

void JetCInt(sqlite3_context* ctx, int, sqlite3_value** argv) {
  NULL_GIVES_NULL(0);
  bool ok = false;
  const qint32 v = vb::CInt(Arg(argv[0]), &ok);
  ok ? sqlite3_result_int64(ctx, v) : Mismatch(ctx, "CInt");
}

// Unlike Val, the result stays a REAL even when it is whole: CDbl of '3' gives 3.0, not the
// integer 3.
void JetCDbl(sqlite3_context* ctx, int, sqlite3_value** argv) {
  NULL_GIVES_NULL(0);
  bool ok = false;
  const double v = vb::CDbl(Arg(argv[0]), &ok);
  ok ? sqlite3_result_double(ctx, v) : Mismatch(ctx, "CDbl");
}

void JetCStr(sqlite3_context* ctx, int, sqlite3_value** argv) {
  NULL_GIVES_NULL(0);
  ResultText(ctx, Text(argv[0]));
}

void JetVal(sqlite3_context* ctx, int, sqlite3_value** argv) {
  NULL_GIVES_NULL(0);
  ResultNumber(ctx, vb::Val(Text(argv[0])));
}

// The bytes of a text argument when they are all ASCII: one character each.
// Views call Len and Left on codes for every row they join, and codes are
// ASCII.
bool AsciiText(sqlite3_value* v, const char** text, int* size) {
  // Numbers are refused too: they need vb::CStr to become text first, so callers fall back to
  // Text. The two outputs are set only when the result is true.
  if (sqlite3_value_type(v) != SQLITE_TEXT) return false;
  // The bytes still belong to SQLite and are good only during the function call, so a caller must
  // copy what it returns.
  const char* s = reinterpret_cast<const char*>(sqlite3_value_text(v));
  const int n = sqlite3_value_bytes(v);
  for (int i = 0; i < n; ++i)
    if (static_cast<unsigned char>(s[i]) >= 0x80) return false;
  *text = s;
  *size = n;
  return true;
}

void JetLen(sqlite3_context* ctx, int, sqlite3_value** argv) {
  NULL_GIVES_NULL(0);
  const char* ascii;
  int size;
  // For 'A100' the byte count 4 is the length. A text such as 'é' takes two bytes in UTF-8, so it
  // is decoded and measured by vb::Len.
  sqlite3_result_int64(ctx, AsciiText(argv[0], &ascii, &size) ? size : vb::Len(Text(argv[0])));
}

void JetLeft(sqlite3_context* ctx, int, sqlite3_value** argv) {
  NULL_GIVES_NULL(0);
  qint64 n;
  if (!Count(ctx, argv[1], "Left", &n)) return;
  const char* ascii;
  int size;
  // The smaller of the two sizes keeps the read inside the text: Left('AB12', 2) takes 2 bytes,
  // Left('AB12', 10) only the 4 there are. Cutting at a byte cannot split a character, since all
  // are ASCII.
  if (AsciiText(argv[0], &ascii, &size))
    sqlite3_result_text(ctx, ascii, int(std::min<qint64>(n, size)), SQLITE_TRANSIENT);
  else
    ResultText(ctx, vb::Left(Text(argv[0]), n));
}

void JetRight(sqlite3_context* ctx, int, sqlite3_value** argv) {
  NULL_GIVES_NULL(0);
  qint64 n;
  if (Count(ctx, argv[1], "Right", &n)) ResultText(ctx, vb::Right(Text(argv[0]), n));
}

void JetMid(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  NULL_GIVES_NULL(0);
  // A length of -1 tells vb::Mid that none was given. SQL cannot pass it, because Count refuses
  // negative numbers.
  qint64 start, length = -1;
  if (!Count(ctx, argv[1], "Mid", &start)) return;
  // Positions count from 1; a 0 gets past Count and is refused here.
  if (start < 1) return Mismatch(ctx, "Mid");
  if (argc > 2 && !Count(ctx, argv[2], "Mid", &length)) return;
  ResultText(ctx, vb::Mid(Text(argv[0]), start, length));
}

// The vb function is a template argument, so each instance is a plain function with the signature
// SQLite calls and can stand in kFunctions.
template <QString (*F)(const QString&)>
void TextFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
  NULL_GIVES_NULL(0);
  ResultText(ctx, F(Text(argv[0])));
}

// Takes (text, sought), (start, text, sought) or (start, text, sought, compare). With three or
// more arguments the start comes first and moves the others along by one; s is the index of the
// text.
void JetInStr(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  qint64 start = 1;
  int s = 0;
  if (argc >= 3) {
    NULL_GIVES_NULL(0);
    if (!Count(ctx, argv[0], "InStr", &start)) return;
    if (start < 1) return Mismatch(ctx, "InStr");
    s = 1;
  }
  NULL_GIVES_NULL(s);
  NULL_GIVES_NULL(s + 1);
  vb::Compare cmp = vb::Compare::Binary;
  // Only the value 1 selects the text comparison; other values leave it binary.
  if (argc == 4 && vb::CLng(Arg(argv[3])) == 1) cmp = vb::Compare::Text;
  sqlite3_result_int64(ctx, vb::InStr(start, Text(argv[s]), Text(argv[s + 1]), cmp));
}

// True is -1 and False 0, as in VB. There is no NULL test up front, so a NULL argument also gets
// one of these two numbers.
void JetIsNumeric(sqlite3_context* ctx, int, sqlite3_value** argv) {
  sqlite3_result_int(ctx, vb::IsNumeric(Arg(argv[0])) ? -1 : 0);
}

void JetIsNull(sqlite3_context* ctx, int, sqlite3_value** argv) {
  sqlite3_result_int(ctx, Null(argv[0]) ? -1 : 0);
}

void JetIsDate(sqlite3_context* ctx, int, sqlite3_value** argv) {
  sqlite3_result_int(ctx, vb::IsDate(Arg(argv[0])) ? -1 : 0);
}

void JetFormat(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  NULL_GIVES_NULL(0);
  ResultText(ctx, vb::Format(Arg(argv[0]), argc > 1 ? Text(argv[1]) : QString()));
}

// The chosen value is handed on as it is, type included, so Nz(NULL, 0) is the integer 0. Without
// a second argument, NULL becomes the empty text.
void JetNz(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (!Null(argv[0])) return sqlite3_result_value(ctx, argv[0]);
  if (argc > 1) return sqlite3_result_value(ctx, argv[1]);
  sqlite3_result_text(ctx, "", 0, SQLITE_STATIC);
}

// The template does not know which function it serves, so Year, Month and Day share one error
// text.
template <int (*F)(const QDateTime&)>
void DatePart(sqlite3_context* ctx, int, sqlite3_value** argv) {
  NULL_GIVES_NULL(0);
  bool ok = false;
  const QDateTime d = vb::CDate(Arg(argv[0]), &ok);
  ok ? sqlite3_result_int(ctx, F(d)) : Mismatch(ctx, "a date function");
}

void JetNow(sqlite3_context* ctx, int, sqlite3_value**) { ResultDate(ctx, vb::Now()); }

// Midnight is added so that the text has the full date and time form and compares equal to a
// stored date without a time.
void JetDate(sqlite3_context* ctx, int, sqlite3_value**) { ResultDate(ctx, QDateTime(vb::Date(), QTime(0, 0))); }

void JetCDate(sqlite3_context* ctx, int, sqlite3_value** argv) {
  NULL_GIVES_NULL(0);
  bool ok = false;
  const QDateTime d = vb::CDate(Arg(argv[0]), &ok);
  ok ? ResultDate(ctx, d) : Mismatch(ctx, "CDate");
}

// Keeps the day and sets the time to midnight: '2009-05-01 13:45:00' gives '2009-05-01 00:00:00'.
void JetDateValue(sqlite3_context* ctx, int, sqlite3_value** argv) {
  NULL_GIVES_NULL(0);
  bool ok = false;
  const QDateTime d = vb::CDate(Arg(argv[0]), &ok);
  ok ? ResultDate(ctx, QDateTime(d.date(), QTime(0, 0))) : Mismatch(ctx, "DateValue");
}

// Whole results go back as integers through ResultNumber, so Sgn(-2.5) is the integer -1.
template <double (*F)(double)>
void NumberFn(sqlite3_context* ctx, int, sqlite3_value** argv) {
  NULL_GIVES_NULL(0);
  bool ok = false;
  const double d = vb::CDbl(Arg(argv[0]), &ok);
  ok ? ResultNumber(ctx, F(d)) : Mismatch(ctx, "a number function");
}

double Sgn(double d) { return d > 0 ? 1 : d < 0 ? -1 : 0; }

void JetRound(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  NULL_GIVES_NULL(0);
  bool ok = false;
  const double d = vb::CDbl(Arg(argv[0]), &ok);
  qint64 digits = 0;
  if (!ok) return Mismatch(ctx, "Round");
  // Without a second argument the number is rounded to 0 digits. A negative digit count is a
  // mismatch, and the cast to int below loses nothing because Count reads a qint32.
  if (argc > 1 && !Count(ctx, argv[1], "Round", &digits)) return;
  ResultNumber(ctx, vb::Round(d, int(digits)));
}

void JetSpace(sqlite3_context* ctx, int, sqlite3_value** argv) {
  NULL_GIVES_NULL(0);
  qint64 n;
  if (Count(ctx, argv[0], "Space", &n)) ResultText(ctx, vb::Space(n));
}

void JetAsc(sqlite3_context* ctx, int, sqlite3_value** argv) {
  NULL_GIVES_NULL(0);
  const QString s = Text(argv[0]);
  // An empty text has no first character to give a code for, so it fails the statement.
  if (s.isEmpty()) return Mismatch(ctx, "Asc");
  sqlite3_result_int(ctx, vb::Asc(s));
}

void JetChr(sqlite3_context* ctx, int, sqlite3_value** argv) {
  NULL_GIVES_NULL(0);
  bool ok = false;
  const qint32 c = vb::CLng(Arg(argv[0]), &ok);
  ok ? ResultText(ctx, vb::Chr(c)) : Mismatch(ctx, "Chr");
}

// a & b & c: a NULL part adds nothing; NULL only when every part is.
void JetConcat(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  QString s;
  // Tells an empty result from no value at all: '' & NULL gives '', NULL & NULL gives NULL, and
  // 'A' & NULL & 5 gives 'A5'.
  bool any = false;
  for (int i = 0; i < argc; ++i) {
    if (Null(argv[i])) continue;
    any = true;
    s += Text(argv[i]);
  }
  any ? ResultText(ctx, s) : sqlite3_result_null(ctx);
}

// One SQL function at one argument count; -1 accepts any number of arguments.
struct Def {
  const char* name;
  int args;
  Fn fn;
  bool deterministic;
};

// A name has one row for each argument count it takes, and SQLite refuses a call with another
// count. The functions index argv relying on that, so a new row must match what its function
// reads. Now and Date are not deterministic, since their results move with the clock. Names are
// matched without regard to case, so Round replaces SQLite's own round on the connection.
const Def kFunctions[] = {
    {"CLng", 1, JetCLng, true},
    {"CInt", 1, JetCInt, true},
    {"CDbl", 1, JetCDbl, true},
    {"CStr", 1, JetCStr, true},
    {"Val", 1, JetVal, true},
    {"Len", 1, JetLen, true},
    {"Left", 2, JetLeft, true},
    {"Right", 2, JetRight, true},
    {"Mid", 2, JetMid, true},
    {"Mid", 3, JetMid, true},
    {"Trim", 1, TextFn<vb::Trim>, true},
    {"LTrim", 1, TextFn<vb::LTrim>, true},
    {"RTrim", 1, TextFn<vb::RTrim>, true},
    {"UCase", 1, TextFn<vb::UCase>, true},
    {"LCase", 1, TextFn<vb::LCase>, true},
    {"InStr", 2, JetInStr, true},
    {"InStr", 3, JetInStr, true},
    {"InStr", 4, JetInStr, true},
    {"IsNumeric", 1, JetIsNumeric, true},
    {"IsNull", 1, JetIsNull, true},
    {"IsDate", 1, JetIsDate, true},
    {"Format", 1, JetFormat, true},
    {"Format", 2, JetFormat, true},
    {"Nz", 1, JetNz, true},
    {"Nz", 2, JetNz, true},
    {"Year", 1, DatePart<vb::Year>, true},
    {"Month", 1, DatePart<vb::Month>, true},
    {"Day", 1, DatePart<vb::Day>, true},
    {"Now", 0, JetNow, false},
    {"Date", 0, JetDate, false},
    {"CDate", 1, JetCDate, true},
    {"DateValue", 1, JetDateValue, true},
    {"Int", 1, NumberFn<vb::Int>, true},
    {"Fix", 1, NumberFn<vb::Fix>, true},
    {"Sgn", 1, NumberFn<Sgn>, true},
    {"Round", 1, JetRound, true},
    {"Round", 2, JetRound, true},
    {"Space", 1, JetSpace, true},
    {"Asc", 1, JetAsc, true},
    {"Chr", 1, JetChr, true},
    {"jet_concat", -1, JetConcat, true},
};

}  // namespace

// Functions belong to one connection, so each newly opened one needs this call before it runs
// translated SQL. It stops at the first failure, leaving the earlier functions registered and the
// error code on db for the caller to read.
bool RegisterFunctions(sqlite3* db) {
  for (const Def& d : kFunctions) {
    const int flags = SQLITE_UTF8 | (d.deterministic ? SQLITE_DETERMINISTIC : 0);
    if (sqlite3_create_function_v2(db, d.name, d.args, flags, nullptr, d.fn, nullptr, nullptr, nullptr) !=
        SQLITE_OK) {
      return false;
    }
  }
  return true;
}

}  // namespace ado::jet
