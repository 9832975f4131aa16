// The angle entry control: its text forms, and keys typed into its boxes.

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include <vector>

#include "coordwin/GeoSiteFormat.h"

namespace {

// Checks an entry control for one angle whose form number picks the box that shows it: 0 is
// degrees in Text3, 1 degrees and minutes in Text2, 2 degrees, minutes and seconds in Text1, and 3
// no box. The first tests set values and forms and compare the shown text with Value(). The key
// tests are a table: each KeyCase builds a fresh control, puts text and caret in the box for its
// form, presses its keys, and compares the text, the selection and the number of EndEnter signals.
// The last tests cover the value during typing and the focus.
const QString M = QStringLiteral("\"");  // the minute mark

// Angle-entry text of degrees, minutes and seconds; an empty part is left
// out with its mark.
QString Dms(const QString& d, const QString& m, const QString& s) {
  // Minutes carry the double quote and seconds the single one. An empty argument drops only the
  // digits, the mark stays: Dms("116", "", "59") is 116°"59'.
  return d + u'°' + m + M + s + u'\'';
}
QString Dm(const QString& d, const QString& m) { return d + u'°' + m + M; }

TEST(GeoSiteFormat, ANewControlShowsZeroInTheDmsBox) {
  GeoSiteFormat c;
  EXPECT_EQ(c.Value(), 0);
  EXPECT_EQ(c.GeoSiteFormatValue(), 2);
  EXPECT_EQ(c.GeoSiteType(), 0);
  // isHidden is asked rather than isVisible because the control is never shown here, and a child
  // of an unshown parent is not visible whatever its own state.
  EXPECT_FALSE(c.Text1->isHidden());
  EXPECT_TRUE(c.Text2->isHidden());
  EXPECT_TRUE(c.Text3->isHidden());
  EXPECT_EQ(c.Text1->text(), Dms("0", "0", "0"));
  EXPECT_EQ(c.ToDms(0), Dms("0", "0", "0"));
  EXPECT_EQ(c.ToDm(0), Dm("0", "0"));
  EXPECT_EQ(c.ToD(0), QStringLiteral("0°"));
}

// 116.3 has no exact double and is held slightly low, so its minutes come out as 17.9999999999998
// and its seconds as 59.9999999999898, not 18 and 0. The cases pin down that the last part is not
// rounded up and that no carry into the part before it takes place.
TEST(GeoSiteFormat, EachFormShowsTheValueWithAllDigitsInItsLastPart) {
  struct Case {
    int form;
    double value;
    QString text;
  } cases[] = {
      {0, 116.3, QStringLiteral("116.3°")},
      {1, 116.3, Dm("116", "17.9999999999998")},
      {2, 116.3, Dms("116", "17", "59.9999999999898")},
      {2, 40.5, Dms("40", "30", "0")},
      // A negative angle carries its sign in front, also below one degree.
      {2, -0.5, Dms("-0", "30", "0")},
      {1, -116.5, Dm("-116", "30")},
  };
  for (const Case& k : cases) {
    GeoSiteFormat c;
    // The form is set before the spy exists, so only the signal of SetValue is counted.
    c.SetGeoSiteFormat(k.form);
    QSignalSpy changed(&c, &GeoSiteFormat::ValueChange);
    c.SetValue(k.value);
    GeoSiteBox* box = k.form == 0 ? c.Text3 : k.form == 1 ? c.Text2 : c.Text1;
    EXPECT_EQ(box->text(), k.text) << k.value;
    EXPECT_FALSE(box->isHidden());
    EXPECT_EQ(changed.count(), 1) << "ValueChange is raised inside the set";
    // Compared with a tolerance because the value is read back from text of limited digits.
    EXPECT_NEAR(c.Value(), k.value, 1e-12);
  }
  // Value reads back as the composition of the shown text.
  GeoSiteFormat c;
  c.SetValue(116.3);
  // An exact comparison: the terms are added in the order minutes, degrees, seconds, and another
  // order could differ in the last bit.
  EXPECT_EQ(c.Value(), 17.0 / 60 + 116 + 59.9999999999898 / 3600);
  // The same text again raises nothing.
  QSignalSpy changed(&c, &GeoSiteFormat::ValueChange);
  // Value() already matches the shown text, so writing it again yields the same text.
  c.SetValue(c.Value());
  EXPECT_EQ(changed.count(), 0);
}

TEST(GeoSiteFormat, FormThreeShowsNoBoxAndKeepsTheValue) {
  GeoSiteFormat c;
  c.SetGeoSiteFormat(3);
  c.SetValue(12.25);
  EXPECT_TRUE(c.Text1->isHidden() && c.Text2->isHidden() && c.Text3->isHidden());
  // With no box to read from, the value must be held apart from the text. Form 1 then shows it:
  // 0.25 of a degree is 15 minutes.
  EXPECT_EQ(c.Value(), 12.25);
  c.SetGeoSiteFormat(1);
  EXPECT_EQ(c.Text2->text(), Dm("12", "15"));
}

TEST(GeoSiteFormat, SettingTheTypeChangesNeitherTextNorValue) {
  GeoSiteFormat c;
  // 200.5 lies above the latitude limit of 90 that type 1 applies to keys, so a clamp on setting
  // the type would show here.
  c.SetValue(200.5);
  const QString before = c.Text1->text();
  c.SetGeoSiteType(1);
  EXPECT_EQ(c.Text1->text(), before);
  EXPECT_EQ(c.Value(), 200.5);
}

TEST(GeoSiteFormat, AValueThatCannotBeWrittenLeavesTheBox) {
  GeoSiteFormat c;
  c.SetValue(40000);  // whole degrees beyond a 16-bit integer
  EXPECT_EQ(c.Text1->text(), Dms("0", "0", "0"));
  // Value() gives the number that was set although the box still reads zero, so here it does not
  // come from the text. The degrees-only form has no such bound and can show it.
  EXPECT_EQ(c.Value(), 40000);
  c.SetGeoSiteFormat(0);
  EXPECT_EQ(c.Text3->text(), QStringLiteral("40000°"));
}

// One key press: a character, or a key with modifiers.
struct Key {
  // Used only when ch is 0; Press looks at ch first.
  int key = 0;
  Qt::KeyboardModifiers mods = Qt::NoModifier;
  char ch = 0;
};
Key K(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) { return {key, mods, 0}; }
// One key per byte up to the terminating zero, so the string must be plain ASCII.
std::vector<Key> Chars(const char* s) {
  std::vector<Key> keys;
  for (; *s; ++s) keys.push_back({0, Qt::NoModifier, *s});
  return keys;
}
// Joins typed characters and special keys into one sequence; the left side is a copy, so neither
// operand changes.
std::vector<Key> operator+(std::vector<Key> a, const std::vector<Key>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// One row of the key table. With length 0, start is a caret position, otherwise the first selected
// character. Since endEnter defaults to 0, a case that leaves it out still requires that no
// EndEnter is raised.
struct KeyCase {
  const char* rule;
  int form;
  int type;
  QString text;
  int start;   // selection start
  int length;  // selection length
  std::vector<Key> keys;
  QString expected;
  QString selected;  // expected selected text; "*" not checked
  int endEnter = 0;
};

void Press(QWidget* box, const Key& k) {
  if (k.ch)
    QTest::keyClick(box, k.ch, k.mods);
  else
    QTest::keyClick(box, Qt::Key(k.key), k.mods);
}

class GeoSiteFormatKeys : public ::testing::TestWithParam<KeyCase> {};

// The rule text is printed with each failed check, so a broken row can be found by its sentence.
TEST_P(GeoSiteFormatKeys, Typing) {
  const KeyCase& k = GetParam();
  GeoSiteFormat c;
  c.resize(150, 20);
  c.SetGeoSiteType(k.type);
  c.SetGeoSiteFormat(k.form);
  GeoSiteBox* box = k.form == 0 ? c.Text3 : k.form == 1 ? c.Text2 : c.Text1;
  // The text goes straight into the box, not through SetValue, so a case can start from texts such
  // as 60 minutes or 400 degrees.
  box->setText(k.text);
  if (k.length > 0)
    box->setSelection(k.start, k.length);
  else
    box->setCursorPosition(k.start);
  // Created after the set-up, so only the keys under test are counted.
  QSignalSpy ended(&c, &GeoSiteFormat::EndEnter);
  for (const Key& key : k.keys) Press(box, key);
  EXPECT_EQ(box->text(), k.expected) << k.rule;
  if (k.selected != QStringLiteral("*")) {
    EXPECT_EQ(box->selectedText(), k.selected) << k.rule;
  }
  EXPECT_EQ(ended.count(), k.endEnter) << k.rule;
}

// One digit in each part: degrees at 0, minutes at 2, seconds at 4. Caret 1 is therefore the end
// of the degrees, and the selection (4, 1) covers the seconds.
const QString Z = Dms("0", "0", "0");
// The marks stand at 3, 6 and 9, so caret 10 is behind the last mark.
const QString T = Dms("116", "17", "59");  // degrees 0..2, minutes 4..5, seconds 7..8

// Stepping works on the whole number of a part: 12.7 goes up to 13 and down to 11, and 0.5 goes
// down to -1. The limit looks at the degrees alone, so 89°30" may step to 90°30" as a latitude. An
// undone key restores the text and selects the part: 6 minutes followed by 1 would be 61, so 6
// stays, selected. A leading zero is undone in the degrees but kept in the seconds, where "05"
// stands. Positions count characters including the marks.
INSTANTIATE_TEST_SUITE_P(
    Rules, GeoSiteFormatKeys,
    ::testing::Values(
        KeyCase{"Left from the minutes selects the degrees", 2, 0, T, 5, 0, {K(Qt::Key_Left)}, T,
                "116"},
        KeyCase{"Left from the degrees selects the seconds", 2, 0, T, 1, 0, {K(Qt::Key_Left)}, T,
                "59"},
        KeyCase{"Right from the seconds selects the degrees", 2, 0, T, 7, 0, {K(Qt::Key_Right)},
                T, "116"},
        KeyCase{"Right after the last mark selects the degrees", 2, 0, T, 10, 0,
                {K(Qt::Key_Right)}, T, "116"},
        KeyCase{"the DM box swaps degrees and minutes", 1, 0, Dm("116", "17"), 1, 0,
                {K(Qt::Key_Left)}, Dm("116", "17"), "17"},
        KeyCase{"Shift with Left extends the selection", 2, 0, T, 3, 0,
                {K(Qt::Key_Left, Qt::ShiftModifier), K(Qt::Key_Left, Qt::ShiftModifier)}, T,
                "16"},
        KeyCase{"Ctrl with Left collapses the selection to its start", 2, 0, T, 4, 2,
                {K(Qt::Key_Left, Qt::ControlModifier)}, T, ""},
        KeyCase{"Up on minutes 59 gives 60", 2, 0, Dms("1", "59", "0"), 3, 0, {K(Qt::Key_Up)},
                Dms("1", "60", "0"), "60"},
        KeyCase{"Up on minutes 60 changes nothing", 2, 0, Dms("1", "60", "0"), 3, 0,
                {K(Qt::Key_Up)}, Dms("1", "60", "0"), "60"},
        KeyCase{"a digit that makes the minutes 61 is undone", 2, 0, Dms("1", "6", "0"), 3, 0,
                Chars("1"), Dms("1", "6", "0"), "6"},
        KeyCase{"seconds of 60 are accepted", 2, 0, Dms("1", "6", "6"), 5, 0, Chars("0"),
                Dms("1", "6", "60"), ""},
        KeyCase{"Up stops at 360 for a longitude", 2, 0, Dms("359", "0", "0"), 0, 0,
                {K(Qt::Key_Up), K(Qt::Key_Up)}, Dms("360", "0", "0"), "360"},
        KeyCase{"Up stops at 90 for a latitude, in the D box too", 0, 1, QStringLiteral("89.5°"),
                4, 0, {K(Qt::Key_Up), K(Qt::Key_Up)}, QStringLiteral("90°"), "90"},
        KeyCase{"89 degrees 30 minutes steps to 90 degrees 30 minutes", 1, 1, Dm("89", "30"), 0,
                0, {K(Qt::Key_Up)}, Dm("90", "30"), "90"},
        KeyCase{"Up on a last part of 12.7 gives 13", 2, 0, Dms("1", "2", "12.7"), 5, 0,
                {K(Qt::Key_Up)}, Dms("1", "2", "13"), "13"},
        KeyCase{"Down on 12.7 gives 11", 2, 0, Dms("1", "2", "12.7"), 5, 0, {K(Qt::Key_Down)},
                Dms("1", "2", "11"), "11"},
        KeyCase{"Down on 0 changes nothing", 2, 0, Z, 4, 0, {K(Qt::Key_Down)}, Z, "0"},
        KeyCase{"Down on 0.5 gives -1", 2, 0, Dms("0", "0", "0.5"), 4, 0, {K(Qt::Key_Down)},
                Dms("0", "0", "-1"), "-1"},
        KeyCase{"Up after the last mark steps nothing", 2, 0, T, 10, 0, {K(Qt::Key_Up)}, T,
                "116"},
        KeyCase{"a leading zero in the degrees is undone", 2, 0, Z, 1, 0, Chars("5"), Z, "0"},
        KeyCase{"0 then 5 in the seconds give 05, which stays", 2, 0, Z, 4, 1, Chars("05"),
                Dms("0", "0", "05"), ""},
        KeyCase{"1, . and 5 in the seconds give 1.5", 2, 0, Z, 4, 1, Chars("1.5"),
                Dms("0", "0", "1.5"), ""},
        KeyCase{"a second point is undone", 2, 0, Z, 4, 1, Chars("1.5."), Dms("0", "0", "1.5"),
                "1.5"},
        KeyCase{"a point in empty seconds is undone", 2, 0, Z, 4, 1,
                std::vector<Key>{K(Qt::Key_Backspace)} + Chars("."), Dms("0", "0", ""), "*"},
        KeyCase{"a point in the degrees and minutes is dropped", 2, 0, Z, 1, 0,
                Chars(".") + std::vector<Key>{K(Qt::Key_Right)} + Chars("."), Z, "0"},
        KeyCase{"Backspace just after the degree mark is swallowed", 2, 0, T, 4, 0,
                {K(Qt::Key_Backspace)}, T, ""},
        KeyCase{"Delete just before the minute mark is swallowed", 2, 0, T, 6, 0,
                {K(Qt::Key_Delete)}, T, ""},
        KeyCase{"Backspace over a selection across the degree mark is swallowed", 2, 0, T, 2, 3,
                {K(Qt::Key_Backspace)}, T, QStringLiteral("6°1")},
        KeyCase{"an emptied part is accepted", 2, 0, T, 4, 2, {K(Qt::Key_Backspace)},
                Dms("116", "", "59"), ""},
        KeyCase{"Enter in the degrees selects the minutes", 2, 0, T, 0, 0, {K(Qt::Key_Return)},
                T, "17"},
        KeyCase{"Enter in the minutes selects the seconds", 2, 0, T, 4, 0, {K(Qt::Key_Return)},
                T, "59"},
        KeyCase{"Enter in the seconds raises EndEnter", 2, 0, T, 7, 0, {K(Qt::Key_Return)}, T,
                "", 1},
        KeyCase{"Enter in the D box always raises EndEnter", 0, 0, QStringLiteral("116.3°"), 0, 0,
                {K(Qt::Key_Return)}, QStringLiteral("116.3°"), "", 1},
        KeyCase{"minus, letters and Ctrl+V are dropped", 2, 0, T, 7, 0,
                Chars("-a+ ") + std::vector<Key>{K(Qt::Key_V, Qt::ControlModifier)}, T, ""},
        KeyCase{"Home and End do nothing", 2, 0, T, 5, 0, {K(Qt::Key_Home), K(Qt::Key_End)}, T,
                ""},
        KeyCase{"degrees above the limit before the key are set to the limit", 2, 0,
                Dms("400", "0", "0"), 7, 0, Chars("1"), Dms("360", "0", "1"), "*"},
        KeyCase{"a text whose mark was typed over is put back", 2, 0, T, 2, 3, Chars("5"), T,
                "*"},
        // The caret at the very end, after the last mark, works in the last part.
        KeyCase{"Backspace from the end of the D box empties it", 0, 0, QStringLiteral("116.3°"), 6, 0,
                std::vector<Key>(5, K(Qt::Key_Backspace)), QStringLiteral("°"), ""},
        KeyCase{"digits typed at the end of the D box go before the mark", 0, 0, QStringLiteral("11°"), 3,
                0, Chars("7.5"), QStringLiteral("117.5°"), ""},
        KeyCase{"digits typed at the end of the DMS box go into the seconds", 2, 0, Dms("116", "17", "5"), 9,
                0, Chars("9"), Dms("116", "17", "59"), ""},
        KeyCase{"Backspace from the end of the DMS box deletes seconds", 2, 0, T, 10, 0,
                {K(Qt::Key_Backspace)}, Dms("116", "17", "5"), ""}));

TEST(GeoSiteFormat, KeysKeepValueInStepWithTheText) {
  GeoSiteFormat c;
  c.SetValue(116.5);  // 116°30"0'
  QSignalSpy changed(&c, &GeoSiteFormat::ValueChange);
  c.Text1->setCursorPosition(0);
  QTest::keyClick(c.Text1, Qt::Key_Up);
  // Up at caret 0 steps the degrees from 116 to 117 and leaves the 30 minutes. The sum keeps the
  // control's order of adding, as the comparison is exact.
  EXPECT_EQ(c.Value(), 30.0 / 60 + 117);
  EXPECT_GE(changed.count(), 1);
  // In 117°30"0' the seconds digit is at position 7; the 3 replaces it and the 6 follows.
  c.Text1->setSelection(7, 1);
  QTest::keyClicks(c.Text1, QStringLiteral("36"));
  EXPECT_EQ(c.Text1->text(), Dms("117", "30", "36"));
  EXPECT_EQ(c.Value(), 30.0 / 60 + 117 + 36.0 / 3600);
}

TEST(GeoSiteFormat, FocusGoesToTheVisibleBoxWithTheDegreesSelected) {
  QWidget host;
  // Owned by the host widget, which deletes it at the end of the test.
  auto* c = new GeoSiteFormat(&host);
  c->SetGeoSiteFormat(1);
  c->SetValue(40.5);
  host.show();
  QApplication::setActiveWindow(&host);
  // A widget has the keyboard focus only in the active window, so the checks below would mean
  // nothing without this.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
  // The focus is given to the outer control, which must pass it on to Text2, the box of form 1.
  c->setFocus();
  EXPECT_TRUE(c->Text2->hasFocus());
  EXPECT_EQ(c->Text2->selectedText(), QStringLiteral("40"));
}

}  // namespace
