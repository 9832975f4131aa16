#pragma once
// The skinned push button of the layer-standard windows: it draws itself from
// four small skin pictures (disabled, normal, hover, pressed) stretched in
// nine parts over its whole surface, shows an optional picture and an
// optional caption side by side (Style 0) or one above the other (Style 1),
// follows the mouse for its hover and pressed looks, raises Click like a
// button and shows a yellow balloon tip.
//
// Sizes and positions of the rules are in twips; the surface is drawn into a
// persistent image that paint events only copy.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QWidget>

class QLabel;

// The balloon tip of one window: yellow, black text, at most 80 pixels wide,
// shown when the window asks for its tooltip. One per window; assigning again
// replaces its text.
class ROBalloonTip : public QObject {
  Q_OBJECT
 public:
  // The balloon of `target`, made on first use.
  static ROBalloonTip* Assign(QWidget* target, const QString& text);
  // The balloon of `target`, or nullptr.
  static ROBalloonTip* Of(QWidget* target);

  QString Text() const { return mText; }
  // The popup while it is shown (nullptr otherwise).
  QLabel* Popup() const { return mPopup; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  explicit ROBalloonTip(QWidget* target);
  void ShowAt(const QPoint& globalPos);
  void HidePopup();

  QWidget* mTarget;
  QString mText;
  QPointer<QLabel> mPopup;
};

class ROButton : public QWidget {
  Q_OBJECT
 public:
  explicit ROButton(QWidget* parent = nullptr);
  // A button with a caption (and a tip), as the windows place them.
  ROButton(const QString& caption, const QString& toolTip, QWidget* parent = nullptr);
  ~ROButton() override;

  // The looks drawn by PrintB.
  enum State { Disabled = 0, Normal = 1, Hover = 2, Pressed = 3 };
  // Where SetText puts the picture and the caption.
  enum StyleCode { PictureLeft = 0, PictureAbove = 1 };

  // Properties; setting one redraws the normal look.
  QPixmap Picture() const { return mPicture; }
  void SetPicture(const QPixmap& picture);
  int Style() const { return mStyle; }
  void SetStyle(int style);
  QFont Font() const { return font(); }
  void SetFont(const QFont& f);
  QColor ForeColor() const { return mForeColor; }
  void SetForeColor(const QColor& c);
  bool Enabled() const { return isEnabled(); }
  void SetEnabled(bool on);
  QString Caption() const { return mCaption; }
  void SetCaption(const QString& caption);
  QString MyToolTip() const { return mToolTip; }
  void SetMyToolTip(const QString& text);

  // Lays the surface over the whole control and draws the normal look.
  void UserControl_Resize();
  // Draws the skin of state `s` (State) and the content. Normal on a
  // disabled control draws the disabled skin.
  void PrintB(int s);
  // Draws the picture and `Caption` onto the skin already drawn.
  void SetText(const QString& Caption);
  // Gives `hTarget` a balloon tip with `sMessage`, replacing an earlier one.
  static void AssignToolTip(QWidget* hTarget, const QString& sMessage);

  // A press and release of the left button over the control, for callers
  // that act for the user: raises Click when the control is enabled.
  void click();

  // The skin drawn last (Disabled … Pressed) and the drawn surface.
  int DrawnSkin() const { return mDrawnSkin; }
  const QImage& Surface() const { return mSurface; }

  // The four skin pictures, 18 × 21 pixels (270 × 315 twips) each.
  static const QImage& Skin(int index);

  // Where SetText places the content on a surface of W × H twips, with a
  // picture of PW × PH and a caption of TW × TH twips (either may be absent).
  struct Placement {
    bool picture = false, caption = false;  // drawn at all
    QPointF pictureAt, captionAt;           // top-left corners, twips
  };
  static Placement Place(double W, double H, bool hasPicture, double PW, double PH,
                         bool hasCaption, double TW, double TH, int style);

  // The stored properties of a host form: read sets Style, Enabled, Caption,
  // Font, Picture, ForeColor and MyToolTip in this order, with the defaults of
  // a form that stores none of them; write stores only what differs from
  // those defaults (Enabled always).
  void ReadProperties(const QVariantMap& bag);
  QVariantMap WriteProperties() const;

  QSize sizeHint() const override;

 Q_SIGNALS:
  void Click();
  // Button: 1 left, 2 right, 4 middle; Shift: 1 Shift, 2 Ctrl, 4 Alt;
  // X and Y in twips of the surface.
  void MouseDown(short Button, short Shift, float X, float Y);
  void MouseUp(short Button, short Shift, float X, float Y);
  void MouseMove(short Button, short Shift, float X, float Y);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // The surface image at the control's present size.
  void EnsureSurface();
  QFont AmbientFont() const;
  static QColor ButtonTextColor();
  bool Outside(const QPointF& twips) const;
  QPointF Twips(const QPointF& px) const;

  QImage mSurface;
  QPixmap mPicture;
  QString mCaption;
  QString mToolTip;
  QColor mForeColor;
  int mStyle = PictureLeft;
  int mDrawnSkin = Normal;
  bool mHovering = false;
  bool mPressedWithLeft = false;
};
