#pragma once
// The point entry control: one point typed either as projected X and Y (tab
// "投影坐标") or as longitude and latitude (tab "地理坐标"), in the control's
// own input coordinate system, and handed to the host in the host's output
// coordinate system. Both forms stay in step: typing X or Y updates the
// angles shown, typing an angle updates X and Y.
//
// The input system is chosen with "参数" (projected systems of the library)
// and kept in Model/InProjCoordSys.prj, so the choice survives the program;
// the first control ever made writes the system coordinate system there.
// The host sets OutProjCoordSysValue (usually mySysCoordinateSystem()) in its
// load; until then nothing converts and GetProjPoint gives no point.
//
// The control keeps the size 2940 × 1155 twips and its controls sit at fixed
// twips positions.

#include <QWidget>

#include <optional>

#include "coordwin/EntryBox.h"
#include "coordwin/frmProjectionList.h"
#include "platform/mo/CoordSys.h"
#include "platform/mo/Point.h"

class GeoSiteFormat;
class QLabel;
class QPushButton;
class QRadioButton;
namespace ctl {
class SSTab;
}

// A box of X or Y: digits, one point, a minus at the start only; entered
// (by Tab, a click or from code) with its whole text selected; Ctrl+A
// selects all and Ctrl+C copies.
class SiteNumberBox : public EntryBox {
  Q_OBJECT
 public:
  explicit SiteNumberBox(QWidget* parent = nullptr) : EntryBox(parent) {}

 Q_SIGNALS:
  void EnterPressed();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

class SiteText : public QWidget, public CoordinateSystemCaller {
  Q_OBJECT
 public:
  explicit SiteText(QWidget* parent = nullptr);
  ~SiteText() override;

  // The input system (projected: X and Y are typed in it, the angles in the
  // geographic system beneath it). Reading and writing only store the
  // handle; nothing is converted or shown again.
  mo::CoordSys InProjCoordSysValue() const { return mIn; }
  void SetInProjCoordSysValue(const mo::CoordSys& cs) { mIn = cs; }
  // The output system, set by the host.
  mo::CoordSys OutProjCoordSysValue() const { return mOut; }
  void SetOutProjCoordSysValue(const mo::CoordSys& cs) { mOut = cs; }

  // The typed point in the output system, or in the geographic system
  // beneath it; no point while either system is missing or when the point
  // cannot be converted.
  std::optional<mo::Point> GetProjPoint() const;
  std::optional<mo::Point> GetGeoPoint() const;
  // Shows a point of the output system (or of the geographic system beneath
  // it) in both tabs. Nothing while either system is missing.
  void SetProjPoint(const mo::Point& p);
  void SetProjPoint1(double X, double Y) { SetProjPoint(mo::Point(X, Y)); }
  // The numbers as texts (a GPX list's cells); a text that is no number
  // counts as 0.
  void SetProjPoint1(const QString& X, const QString& Y);
  void SetGeoPoint(const mo::Point& g);
  void SetGeoPoint1(double X, double Y) { SetGeoPoint(mo::Point(X, Y)); }

  // The focus into a box of the tab shown: index 0 the longitude entry or
  // Text1, 1 the latitude entry or Text2; other indexes do nothing.
  void TextSetFocus(int index = 0);
  // The longitude entry's Enter at its end: on to the latitude entry.
  void GeoSiteFormat1_EndEnter();

  // "Model/InProjCoordSys.prj" under the program folder.
  static QString InProjCoordSysPath();

  QPushButton* Command1 = nullptr;  // 参数
  ctl::SSTab* SSTab1 = nullptr;
  QRadioButton* Option1 = nullptr;  // 度
  QRadioButton* Option2 = nullptr;  // 度分
  QRadioButton* Option3 = nullptr;  // 度分秒
  QLabel* Label1 = nullptr;
  GeoSiteFormat* GeoSiteFormat1 = nullptr;  // longitude
  QLabel* Label2 = nullptr;
  GeoSiteFormat* GeoSiteFormat2 = nullptr;  // latitude
  QLabel* Label3 = nullptr;
  SiteNumberBox* Text1 = nullptr;  // X (easting)
  QLabel* Label4 = nullptr;
  SiteNumberBox* Text2 = nullptr;  // Y (northing)

 Q_SIGNALS:
  // The user ended the entry of a point (Enter in Text2 or at the end of
  // the latitude entry).
  void EndEnter();

 private:
  void LoadInProjCoordSys();
  void Command1_Click();
  void ShowTab(int tab);
  void Text_Change();
  void GeoSiteFormat_ValueChange();
  void ShowProjPoint();
  void ShowGeoPoint();
  bool Ready() const { return !mIn.IsNothing() && !mOut.IsNothing(); }

  mo::CoordSys mIn;
  mo::CoordSys mOut;
  mo::Point mProjPoint;  // typed, in the input system
  mo::Point mGeoPoint;   // typed, in the geographic system beneath it
  // Set while the control writes its own boxes.
  bool mUpdating = false;
};
