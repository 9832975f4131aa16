#pragma once
// One framed text board over a map, kept at a fixed place of the map's
// window while the map is panned or zoomed: a filled rectangle with a line of
// text in its middle, redrawn with the map. Positions and sizes are in twips
// of the map control, from its top-left corner.

#include <QObject>
#include <QPointer>
#include <QString>

class QPainter;
namespace mo {
class Map;
}

class MoBoardText : public QObject {
  Q_OBJECT
 public:
  explicit MoBoardText(QObject* parent = nullptr);
  ~MoBoardText() override;

  // Binds DrawMap (instead of an earlier map), keeps the board's look,
  // shows it and redraws. Style: the text's horizontal alignment about the
  // board's middle, 3 left, 4 right, 5 centre.
  void Show(mo::Map* DrawMap, const QString& Text, int Top, int Left, int Width, int Height, int Style,
            const QString& FontName, int FontSize, int FontColor, int BoardColor, bool OutLine,
            int OutlineColor, bool ShowBoard);
  void Hide();
  bool Shown() const { return mShown; }

 private:
  void DrawBoard();

  QPointer<mo::Map> mMap;
  QMetaObject::Connection mDraw;
  bool mShown = false;
  QString mText;
  int mTop = 0, mLeft = 0, mWidth = 0, mHeight = 0, mStyle = 5;
  QString mFontName;
  int mFontSize = 9, mFontColor = 0, mBoardColor = 0xFFFFFF, mOutlineColor = 0;
  bool mOutLine = false, mShowBoard = true;
};
