#pragma once
// The angle entry control: one angle in degrees (a longitude or a latitude)
// typed as angle-entry text in a masked box. Angle-entry text puts the degree
// sign after the degrees, a double quote after the minutes and an apostrophe
// after the seconds (the reverse of the degree text's minute and second
// marks):
//   GeoSiteFormat 0  D    Text3  116.3°
//   GeoSiteFormat 1  DM   Text2  116°18"
//   GeoSiteFormat 2  DMS  Text1  116°18"0'
// The three boxes lie on top of each other; only the box of the current form
// is shown. The marks cannot be deleted, Left and Right move from part to
// part, Up and Down step the part under the caret, and a key that leaves a
// part malformed or above its limit (degrees 360 for a longitude, 90 for a
// latitude, minutes and seconds 60, each inclusive) is undone when the key is
// released. Only the last part of a form takes a decimal point.
//
// A negative angle carries its sign in front of the whole text: -0.5 is
// "-0°30"0'" and reads back as -0.5. Whole degrees beyond a 16-bit integer
// cannot be written in the DM and DMS forms: such a value (and one that is
// not a number) leaves the box as it was, and Value keeps the number set.

#include <QString>
#include <QWidget>

#include "coordwin/EntryBox.h"

class GeoSiteFormat;

// One box of the control; its keys go through the control's three stages.
// Entered by Tab, a click or from code, it selects its degrees.
class GeoSiteBox : public EntryBox {
  Q_OBJECT
 public:
  GeoSiteBox(GeoSiteFormat* owner, int form);
  int Form() const { return mForm; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void SelectOnEntry() override;

 private:
  friend class GeoSiteFormat;
  // The box's own editing of a key the control lets through.
  void PassKey(QKeyEvent* event) { QLineEdit::keyPressEvent(event); }
  GeoSiteFormat* mOwner;
  int mForm;
};

class GeoSiteFormat : public QWidget {
  Q_OBJECT
  Q_PROPERTY(int GeoSiteType READ GeoSiteType WRITE SetGeoSiteType)
  Q_PROPERTY(int GeoSiteFormat READ GeoSiteFormatValue WRITE SetGeoSiteFormat)
  Q_PROPERTY(double Value READ Value WRITE SetValue)
 public:
  explicit GeoSiteFormat(QWidget* parent = nullptr);

  // The angle in degrees. Setting it shows it in the current form; Value
  // then reads back as the composition of the text shown (116.3 in the DMS
  // form reads back as 116 + 17/60 + 59.9999999999898/3600).
  double Value() const { return mValue; }
  void SetValue(double value);
  // 0 longitude (degrees up to 360), any other value latitude (up to 90).
  // Changes neither the text nor Value; the new limit applies from the next
  // Up arrow or key release.
  int GeoSiteType() const { return mGeoSiteType; }
  void SetGeoSiteType(int type) { mGeoSiteType = type; }
  // The form shown: 0 D, 1 DM, 2 DMS; any other value shows no box.
  int GeoSiteFormatValue() const { return mGeoSiteFormat; }
  void SetGeoSiteFormat(int form);

  // The text forms of a value ("" when it cannot be written).
  QString ToDms(double value) const;
  QString ToDm(double value) const;
  QString ToD(double value) const;

  // The boxes: DMS, DM and D form.
  GeoSiteBox* Text1 = nullptr;
  GeoSiteBox* Text2 = nullptr;
  GeoSiteBox* Text3 = nullptr;

 Q_SIGNALS:
  // After every change of a box's text, once Value has been recomposed.
  void ValueChange();
  // Enter in the last part of the form.
  void EndEnter();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  friend class GeoSiteBox;
  GeoSiteBox* Box(int form) const;
  GeoSiteBox* VisibleBox() const { return Box(mGeoSiteFormat); }
  void ShowValue();
  void ReadValue();
  void SelectPart(GeoSiteBox* box, int part);
  // The three stages of a key; KeyDown and CharInput return true when the
  // box's own editing is to act on the key.
  bool KeyDown(GeoSiteBox* box, int key, Qt::KeyboardModifiers modifiers);
  bool CharInput(GeoSiteBox* box, QChar ch);
  void KeyUp(GeoSiteBox* box);
  int DegreeLimit() const { return mGeoSiteType == 0 ? 360 : 90; }

  double mValue = 0;
  int mGeoSiteType = 0;
  int mGeoSiteFormat = 2;
  // The box text before the current key acted; shared by the three boxes.
  QString mPrevious;
};
