#pragma once
// Attribute tips over a map: a small frameless tip window owned by a widget.
// Bound to a map, a left click in tip mode lists the attributes of the
// features under the click in a balloon tip; outside tip mode a click clears
// the tip. Unbound, Show puts a plain rectangular tip over a widget.

#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QString>

class QTimer;
class QWidget;

namespace mo {
class Map;
}

class MoTip : public QObject {
  Q_OBJECT
public:
  // System colours as the tip takes them: the top bit marks an index into
  // the system colour table.
  static constexpr int kButtonTextColor = static_cast<int>(0x80000012u);
  static constexpr int kInfoBackColor = static_cast<int>(0x80000018u);

  MoTip();
  ~MoTip() override;

  void Ini(mo::Map *map);
  void SetKey(bool on);
  void Show(QWidget *map, const QString &text);
  void Hide(QWidget *map);

  // Replaces the current tip; the tip window, or null when the owner is
  // missing or style or icon is out of range (the old tip is gone either way).
  // Style: 0 rectangular, 1 always-tip, 64 balloon, 65 balloon always-tip,
  // each optionally with bit 128. Colours are 0x00BBGGRR or system colours.
  QWidget *CreateTip(QWidget *parent, const QString &text, const QString &title,
                     int style, int icon, bool centred, int textColor,
                     int backColor, int delayTime, int visibleTime);
  // The new font's pixel height, or 0 when there is no tip window.
  int SetTipFont(const QString &name, int size, bool bold, bool italic);

  // The attribute listing of the features within 3 pixels of (x, y) twips.
  static QString ListAt(mo::Map &map, double x, double y);

  int BackColor() const { return mBackColor; }
  bool Centred() const { return mCentred; }
  bool Bold() const { return mBold; }
  bool Italic() const { return mItalic; }
  QString FontName() const { return mFontName; }
  int FontSize() const { return mFontSize; }
  int TextColor() const { return mTextColor; }
  int DelayTime() const { return mDelayTime; }
  int Icon() const { return mIcon; }
  QString FirstTipText() const { return mFirstTipText; }
  QString FirstTitle() const { return mFirstTitle; }
  int VisibleTime() const { return mVisibleTime; }
  int Style() const { return mStyle < 0 ? mStyle : (mStyle | mStyle128); }
  QString TipText() const { return mTipText; }
  QString Title() const { return mTitle; }
  bool TipMode() const { return mTipMode; }
  QWidget *TipWindow() const { return mWindow; }
  // The owner the tip is registered on.
  QWidget *Owner() const { return mOwner; }

public Q_SLOTS:
  void Map1_MouseDown(int button, int shift, double x, double y);

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void DestroyTip();
  void Pop();

  QPointer<mo::Map> mMap;
  bool mTipMode = false;

  QPointer<QWidget> mOwner;
  QLabel *mWindow = nullptr;
  QTimer *mDelayTimer = nullptr;
  QTimer *mHideTimer = nullptr;
  int mStyle = -1;
  int mStyle128 = 0;
  int mIcon = 0;
  bool mCentred = false;
  int mTextColor = 0;
  int mBackColor = 0;
  QString mTitle;
  QString mTipText;
  QString mFirstTipText;
  QString mFirstTitle;
  int mDelayTime = -1;
  int mVisibleTime = -1;
  QString mFontName;
  int mFontSize = 0;
  bool mBold = false;
  bool mItalic = false;
};
