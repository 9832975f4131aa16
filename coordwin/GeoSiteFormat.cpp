#include "coordwin/GeoSiteFormat.h"

#include <QKeyEvent>

#include <cmath>

#include "coords/DegreeText.h"
#include "coords/MoSiteFormat.h"

namespace {

constexpr QChar kDegree = DegreeText::DegreeSign;
constexpr QChar kMinute = u'"';
constexpr QChar kSecond = u'\'';

QString Number(double v) { return DegreeText::NumberText(v); }

// A part is numeric when it reads whole as a decimal number: an optional
// minus, digits with at most one point, an optional exponent; no blanks.
bool Numeric(const QString& s, double* value = nullptr) {
  if (s.isEmpty() || s.contains(u' ') || s.startsWith(u'+')) return false;
  double v = 0;
  if (!DegreeText::NumberValue(s, v)) return false;
  if (value) *value = v;
  return true;
}

// Positions (from 1, 0 when missing) of the first degree, minute and second
// marks of an angle-entry text, and the parts between them.
struct Parts {
  explicit Parts(const QString& t)
      : text(t), a(int(t.indexOf(kDegree)) + 1), b(int(t.indexOf(kMinute)) + 1),
        c(int(t.indexOf(kSecond)) + 1) {}

  QString Text(int part) const {
    switch (part) {
      case 1: return a == 0 ? QStringLiteral("0") : text.left(a - 1);
      case 2: return b - a - 1 <= 0 ? QStringLiteral("0") : text.mid(a, b - a - 1);
      case 3: return c - b - 1 <= 0 ? QStringLiteral("0") : text.mid(b, c - b - 1);
      default: return QString();
    }
  }
  double Value(int part) const {
    double v = 0;
    return Numeric(Text(part), &v) ? v : 0;
  }
  bool NegativeDegrees() const { return Text(1).startsWith(u'-'); }
  // The degrees as a number text; "-0" keeps the sign of an angle between
  // -1 and 0.
  QString DegreeNumber() const {
    const double d = Value(1);
    return d == 0 && NegativeDegrees() ? QStringLiteral("-0") : Number(d);
  }
  // The part under a caret with `p` characters before it.
  int At(int p) const {
    if (p < a) return 1;
    if (p < b) return 2;
    if (p < c) return 3;
    return 0;
  }

  QString text;
  int a, b, c;
};

// The marks of a form and its number of parts (the last part's number).
int LastPart(int form) { return form + 1; }
bool IsMarkOf(QChar ch, int form) {
  return ch == kDegree || (form >= 1 && ch == kMinute) || (form >= 2 && ch == kSecond);
}

// The text of a form from its parts' texts.
QString Join(int form, const QString& d, const QString& m, const QString& s) {
  QString t = d + kDegree;
  if (form >= 1) t += m + kMinute;
  if (form >= 2) t += s + kSecond;
  return t;
}

// The text of a form from the part values of `p`, with one part replaced.
QString Rebuild(int form, const Parts& p, int replacedPart = 0, const QString& replacement = {}) {
  const QString d = replacedPart == 1 ? replacement : p.DegreeNumber();
  const QString m = replacedPart == 2 ? replacement : Number(p.Value(2));
  const QString s = replacedPart == 3 ? replacement : Number(p.Value(3));
  return Join(form, d, m, s);
}

// A text is in order when the marks of its form stand in their order and
// every part passes: the last part when empty or numeric, any other when
// empty or its value's number text.
bool InOrder(int form, const QString& t) {
  const Parts p(t);
  if (p.a == 0 || (form >= 1 && p.b <= p.a) || (form >= 2 && p.c <= p.b)) return false;
  for (int part = 1; part <= LastPart(form); ++part) {
    const QString text = p.Text(part);
    if (text.isEmpty()) continue;
    if (part == LastPart(form)) {
      if (!Numeric(text)) return false;
    } else if (text != (part == 1 ? p.DegreeNumber() : Number(p.Value(part)))) {
      return false;
    }
  }
  return true;
}

int SelectionStart(const QLineEdit* box) {
  return box->hasSelectedText() ? box->selectionStart() : box->cursorPosition();
}

// Left and Right without modifier: the part that follows `part`.
int NextPart(int form, int part, bool right) {
  if (form == 0) return 1;
  if (part == 0) return 0;
  if (form == 1) return part == 1 ? 2 : 1;
  if (right) return part == 3 ? 1 : part + 1;
  return part == 1 ? 3 : part - 1;
}

}  // namespace

// ---------------------------------------------------------------------------

GeoSiteBox::GeoSiteBox(GeoSiteFormat* owner, int form)
    : EntryBox(owner), mOwner(owner), mForm(form) {
  // Text reaches the box only through the keys the control accepts.
  setContextMenuPolicy(Qt::NoContextMenu);
  setAcceptDrops(false);
  setDragEnabled(false);
}

void GeoSiteBox::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  if (mOwner->KeyDown(this, key, event->modifiers())) {
    PassKey(event);
    mOwner->ReadValue();
    return;
  }
  mOwner->ReadValue();
  // Escape and the function keys are left to the window.
  if (key == Qt::Key_Escape || (key >= Qt::Key_F1 && key <= Qt::Key_F35)) {
    event->ignore();
    return;
  }
  event->accept();
  // The character the key produces, if any; with Ctrl held none is typed.
  QChar ch;
  if (key == Qt::Key_Backspace)
    ch = u'\b';
  else if (key == Qt::Key_Return || key == Qt::Key_Enter)
    ch = u'\r';
  else if (!(event->modifiers() & Qt::ControlModifier) && !event->text().isEmpty())
    ch = event->text().at(0);
  if (ch.isNull()) return;
  if (mOwner->CharInput(this, ch)) {
    if (ch == u'\b')
      backspace();
    else
      insert(QString(ch));
  }
  mOwner->ReadValue();
}

void GeoSiteBox::keyReleaseEvent(QKeyEvent* event) {
  // A held key repeats the first two stages only.
  if (!event->isAutoRepeat()) mOwner->KeyUp(this);
  event->accept();
}

void GeoSiteBox::SelectOnEntry() { mOwner->SelectPart(this, 1); }

// ---------------------------------------------------------------------------

GeoSiteFormat::GeoSiteFormat(QWidget* parent) : QWidget(parent) {
  Text1 = new GeoSiteBox(this, 2);
  Text1->setObjectName(QStringLiteral("Text1"));
  Text1->setText(Join(2, QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")));
  Text2 = new GeoSiteBox(this, 1);
  Text2->setObjectName(QStringLiteral("Text2"));
  Text2->setText(Join(1, QStringLiteral("0"), QStringLiteral("0"), QString()));
  Text3 = new GeoSiteBox(this, 0);
  Text3->setObjectName(QStringLiteral("Text3"));
  Text3->setText(Join(0, QStringLiteral("0"), QString(), QString()));
  for (GeoSiteBox* box : {Text1, Text2, Text3}) {
    connect(box, &QLineEdit::textChanged, this, [this] {
      ReadValue();
      Q_EMIT ValueChange();
    });
  }
  ShowValue();
}

GeoSiteBox* GeoSiteFormat::Box(int form) const {
  switch (form) {
    case 0: return Text3;
    case 1: return Text2;
    case 2: return Text1;
    default: return nullptr;
  }
}

void GeoSiteFormat::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  for (GeoSiteBox* box : {Text1, Text2, Text3}) box->setGeometry(rect());
}

void GeoSiteFormat::SetValue(double value) {
  mValue = value;
  ShowValue();
}

void GeoSiteFormat::SetGeoSiteFormat(int form) {
  mGeoSiteFormat = form;
  ShowValue();
}

QString GeoSiteFormat::ToD(double value) const {
  if (!std::isfinite(value)) return QString();
  return myMoSiteFormat().ToD(value);
}

// The sign goes in front of the whole text, so that an angle between -1 and
// 0 keeps it and every negative angle reads back as it was set.
static QString Signed(double value, QString (MoSiteFormat::*writer)(double) const) {
  if (value >= 0) return (myMoSiteFormat().*writer)(value);
  const QString t = (myMoSiteFormat().*writer)(-value);
  return t.isEmpty() ? t : u'-' + t;
}

QString GeoSiteFormat::ToDm(double value) const { return Signed(value, &MoSiteFormat::ToDm); }

QString GeoSiteFormat::ToDms(double value) const { return Signed(value, &MoSiteFormat::ToDms); }

void GeoSiteFormat::ShowValue() {
  for (GeoSiteBox* box : {Text1, Text2, Text3}) box->hide();
  GeoSiteBox* box = VisibleBox();
  setFocusProxy(box);
  setFocusPolicy(box ? Qt::StrongFocus : Qt::NoFocus);
  if (!box) return;
  box->show();
  const QString text = mGeoSiteFormat == 0 ? ToD(mValue)
                       : mGeoSiteFormat == 1 ? ToDm(mValue)
                                             : ToDms(mValue);
  if (text.isEmpty()) return;
  box->setText(text);  // no change: no ValueChange
  // A box the user is not in shows its text from the start.
  if (!box->hasFocus()) box->setCursorPosition(0);
}

void GeoSiteFormat::ReadValue() {
  const GeoSiteBox* box = VisibleBox();
  if (!box) return;
  const Parts p(box->text());
  if (mGeoSiteFormat == 0) {
    mValue = p.Value(1);
    return;
  }
  double v = p.Value(2) / 60 + std::fabs(p.Value(1));
  if (mGeoSiteFormat == 2) v += p.Value(3) / 3600;
  mValue = p.NegativeDegrees() ? -v : v;
}

void GeoSiteFormat::SelectPart(GeoSiteBox* box, int part) {
  const int form = box->Form();
  if (!InOrder(form, box->text())) box->setText(Rebuild(form, Parts(box->text())));
  box->setFocus();
  const Parts p(box->text());
  int start = 0, length = p.a - 1;
  if (part == 2) {
    start = p.a;
    length = p.b - p.a - 1;
  } else if (part == 3) {
    start = p.b;
    length = p.c - p.b - 1;
  }
  box->setSelection(start, std::max(0, length));
}

bool GeoSiteFormat::KeyDown(GeoSiteBox* box, int key, Qt::KeyboardModifiers modifiers) {
  const int form = box->Form();
  if (!InOrder(form, box->text())) box->setText(Rebuild(form, Parts(box->text())));
  const Parts p(box->text());
  int part = p.At(SelectionStart(box));
  mPrevious = box->text();
  const Qt::KeyboardModifiers mods = modifiers & ~Qt::KeypadModifier;

  switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right: {
      const bool right = key == Qt::Key_Right;
      if (mods == Qt::NoModifier) {
        SelectPart(box, NextPart(form, part, right));
        return false;
      }
      if (mods == Qt::ControlModifier) {
        const int start = SelectionStart(box);
        const int end = box->hasSelectedText() ? start + int(box->selectedText().size()) : start;
        box->deselect();
        box->setCursorPosition(right ? end : start);
        return false;
      }
      return true;  // Shift extends the selection
    }
    case Qt::Key_Up:
    case Qt::Key_Down: {
      if (form == 0) part = 1;
      if (part >= 1 && part <= LastPart(form)) {
        const double v = p.Value(part);
        const double limit = part == 1 ? DegreeLimit() : 60;
        QString stepped;
        if (key == Qt::Key_Up && v < limit) stepped = Number(std::floor(v + 1));
        if (key == Qt::Key_Down && v > 0) stepped = Number(std::floor(v - 1));
        if (!stepped.isEmpty()) box->setText(Rebuild(form, p, part, stepped));
      }
      SelectPart(box, part);
      return false;
    }
    case Qt::Key_Delete: {
      if (box->hasSelectedText()) {
        for (QChar ch : box->selectedText())
          if (IsMarkOf(ch, form)) return false;
      } else {
        const int pos = box->cursorPosition();
        if (pos < box->text().size() && IsMarkOf(box->text().at(pos), form)) return false;
      }
      return true;
    }
    default:
      return false;
  }
}

bool GeoSiteFormat::CharInput(GeoSiteBox* box, QChar ch) {
  const int form = box->Form();
  // A caret after the form's last mark (where a click at the end of the box
  // puts it) types into and deletes from the last part: digits never land
  // behind the mark, and Backspace from the end empties the box.
  const bool editing = ch == u'\b' || ch == u'.' || (ch >= u'0' && ch <= u'9');
  if (editing && !box->hasSelectedText()) {
    const int last = int(box->text().lastIndexOf(form == 0 ? kDegree : form == 1 ? kMinute : kSecond));
    if (last >= 0 && box->cursorPosition() > last) box->setCursorPosition(last);
  }
  const int part = Parts(box->text()).At(SelectionStart(box));
  if (!InOrder(form, box->text())) box->setText(Rebuild(form, Parts(box->text())));
  mPrevious = box->text();

  if (ch == u'\b') {
    if (box->hasSelectedText()) {
      for (QChar c : box->selectedText())
        if (IsMarkOf(c, form)) return false;
      return true;
    }
    const int pos = box->cursorPosition();
    return !(pos > 0 && IsMarkOf(box->text().at(pos - 1), form));
  }
  if (ch == u'.') return part == LastPart(form);
  if (ch >= u'0' && ch <= u'9') return true;
  if (ch == u'\r') {
    if (form == 0 || part == LastPart(form))
      Q_EMIT EndEnter();
    else
      SelectPart(box, NextPart(form, part, true));
    return false;
  }
  return false;
}

void GeoSiteFormat::KeyUp(GeoSiteBox* box) {
  const int form = box->Form();
  const Parts now(box->text());
  const int part = now.At(SelectionStart(box));
  if (!InOrder(form, box->text())) {
    box->setText(mPrevious);
    SelectPart(box, part);
    ReadValue();
    return;
  }
  // The first part above its limit: clamped when it was above it before the
  // key too (a value set from outside), else the key is undone.
  for (int checked = 1; checked <= LastPart(form); ++checked) {
    const double limit = checked == 1 ? DegreeLimit() : 60;
    if (now.Value(checked) <= limit) continue;
    if (Parts(mPrevious).Value(checked) > limit)
      box->setText(Rebuild(form, now, checked, Number(limit)));
    else
      box->setText(mPrevious);
    SelectPart(box, part);
    break;
  }
  ReadValue();
}
