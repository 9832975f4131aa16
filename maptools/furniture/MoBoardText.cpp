/*
 * Stores the look of one text board and paints it again each time the bound map raises
 * AfterTrackingLayerDraw. Show and Hide change only the stored state and ask the map to refresh;
 * DrawBoard does the painting from that state, turning twips into map coordinates.
 */
#include "maptools/furniture/MoBoardText.h"

#include <cmath>

#include "platform/mo/Map.h"
#include "platform/mo/Symbol.h"

MoBoardText::MoBoardText(QObject* parent) : QObject(parent) {}
MoBoardText::~MoBoardText() = default;

void MoBoardText::Show(mo::Map* DrawMap, const QString& Text, int Top, int Left, int Width, int Height,
                       int Style, const QString& FontName, int FontSize, int FontColor, int BoardColor,
                       bool OutLine, int OutlineColor, bool ShowBoard) {
  // Reconnecting only for a different map keeps repeated calls from drawing the board several
  // times per redraw. A null map just drops the old connection.
  if (DrawMap != mMap) {
    QObject::disconnect(mDraw);
    mMap = DrawMap;
    if (DrawMap)
      mDraw = connect(DrawMap, &mo::Map::AfterTrackingLayerDraw, this, [this](QPainter*) { DrawBoard(); });
  }
  mText = Text;
  mTop = Top;
  mLeft = Left;
  mWidth = Width;
  mHeight = Height;
  mStyle = Style;
  mFontName = FontName;
  mFontSize = FontSize;
  mFontColor = FontColor;
  mBoardColor = BoardColor;
  mOutLine = OutLine;
  mOutlineColor = OutlineColor;
  mShowBoard = ShowBoard;
  mShown = true;
  if (mMap) mMap->Refresh();
}

void MoBoardText::Hide() {
  mShown = false;
  if (mMap) mMap->Refresh();
}

void MoBoardText::DrawBoard() {
  if (!mMap || !mShown || mMap->Layers().Count() < 1) return;
  mo::Map& map = *mMap;
  const double w = map.WidthTwips(), h = map.HeightTwips();
  if (w <= 0 || h <= 0) return;
  const mo::Rectangle e = map.Extent();
  const double x0 = std::nearbyint(e.Left()), y0 = std::nearbyint(e.Top());
  const double sx = (e.Right() - e.Left()) / w, sy = (e.Top() - e.Bottom()) / h;
  // Converts twips to map units; v is subtracted because twips grow downwards and map y upwards.
  // With an extent 1000 units wide over 5000 twips, sx is 0.2, so u = 500 lies 100 units right of
  // x0.
  const auto at = [&](double u, double v) { return mo::Point(x0 + u * sx, y0 - v * sy); };

  if (mShowBoard) {
    mo::Symbol board;
    board.SetSymbolType(mo::moFillSymbol);
    board.SetColor(mBoardColor);
    board.SetOutline(true);
    // The outline stays on in either case; without mOutLine it takes the map's background colour.
    board.SetOutlineColor(mOutLine ? mOutlineColor : map.BackColor());
    const mo::Points corners{at(mLeft, mTop), at(mLeft + mWidth, mTop), at(mLeft + mWidth, mTop + mHeight),
                             at(mLeft, mTop + mHeight)};
    map.DrawShape(mo::Polygon(corners), board);
  }
  mo::TextSymbol text;
  QFont font(mFontName);
  // A size of zero or less keeps Qt's default, as setPointSize needs a positive value.
  if (mFontSize > 0) font.setPointSize(mFontSize);
  text.SetFont(font);
  text.SetColor(mFontColor);
  text.SetVerticalAlignment(mo::moAlignCenter);
  text.SetHorizontalAlignment(mStyle);
  map.DrawText(mText, at(mLeft + mWidth / 2.0, mTop + mHeight / 2.0), text);
}
