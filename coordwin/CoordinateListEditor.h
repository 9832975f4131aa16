#pragma once
// The editing of a coordinate list (columns 序号, 横坐标, 纵坐标; a row
// "Part","Part" between parts) from a point entry control, for the windows
// that build a shape from such a list: the eight list buttons, from
// 插入到最后 to 向上移动选择的行, and the end of a typed entry. The list is the
// window's store of the shape: every change asks for a redraw (Changed), in
// which the window builds and draws the shape from the list.

#include <QObject>
#include <QString>

class QToolButton;
class QWidget;
class SiteText;
namespace ctl {
class ListView;
}

class CoordinateListEditor : public QObject {
  Q_OBJECT
 public:
  // What the windows using the editor do differently.
  struct Style {
    // Renumbered rows read " n" (a blank before the digits) rather than "n".
    bool blankNumbers = false;
    // After an insertion the selection stays with the row that moved down,
    // rather than going to the new row.
    bool keepSelectedRow = false;
  };

  // The list buttons of a window, each run by Connect.
  struct Buttons {
    QToolButton* append = nullptr;    // 插入到最后
    QToolButton* insert = nullptr;    // 插入到选择的行
    QToolButton* edit = nullptr;      // 编辑选择的行
    QToolButton* remove = nullptr;    // 删除选择的行
    QToolButton* clear = nullptr;     // 删除所有行
    QToolButton* part = nullptr;      // 编辑选择的行为Part
    QToolButton* down = nullptr;      // 向下移动选择的行
    QToolButton* up = nullptr;        // 向上移动选择的行
  };

  // Edits `list` with the points of `entry`; both outlive the editor (they
  // are children of the window that owns it). The end of a typed entry in
  // `entry` runs EndEnter.
  CoordinateListEditor(ctl::ListView& list, SiteText& entry, Style style, QObject* parent);

  // A square button of a list's button row (360 twips) with a glyph and a tip.
  static QToolButton* ImageButton(QWidget* parent, const char* name, const QString& glyph,
                                  const QString& tip);
  // Runs the actions below from the buttons' clicks.
  void Connect(const Buttons& buttons);

  // The entered point as a new last row numbered row count + 1, selected and
  // in view; false, and nothing added, without an entered point. No redraw.
  bool AppendEntered();
  // Gives every row its position as its number, in the style's form.
  void Renumber();

  // The actions; each redraws after it, except where it says otherwise.
  // Buttons that act on the selected row do nothing at all without one.
  void Append();
  // The entered point takes the selected row's place, the rows from there on
  // move one place down, and all rows are renumbered.
  void InsertAtSelected();
  // The selected row takes the entered point.
  void EditSelected();
  // The selected row goes and the rest are renumbered.
  void DeleteSelected();
  void DeleteAll();
  // The selected row becomes a Part row.
  void PartSelected();
  // Exchanges the selected row's X and Y with those of the row `step` places
  // on (1 down, -1 up) and moves the selection with them; the numbers stay.
  // Past an end nothing changes and nothing is redrawn.
  void MoveSelected(int step);
  // The user ended a typed entry: asks "确定要追加到最后吗？" and on Yes
  // appends as Append does, with the focus back in the entry's first box.
  void EndEnter();

 Q_SIGNALS:
  // The list changed (or an action asks for a redraw).
  void Changed();

 private:
  ctl::ListView& mList;
  SiteText& mEntry;
  Style mStyle;
};
