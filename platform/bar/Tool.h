#pragma once
// A tool of the bar control: a button, separator, label, edit, combo, a button
// that opens a sub-band, or a custom tool hosting a widget. One tool may stand
// in several bands; every copy on screen shows the same state, so setting
// Caption, Checked, Enabled, Visible or Text on the tool reaches all of them.

#include <QAction>
#include <QIcon>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "platform/ctl/ComboTool.h"

namespace bar {

class ActiveBar;

enum class ToolKind { Button, Separator, Label, Edit, Combo, SubBand, Custom };

class Tool : public ctl::ComboTool {
public:
  Tool(ActiveBar *bar, int id, const QString &name, ToolKind kind);
  ~Tool() override;

  int ID() const { return mId; }
  QString Name() const { return mName; }
  void SetName(const QString &name) { mName = name; }
  ToolKind Kind() const { return mKind; }

  // The caption shown, with "&" marking the accelerator; the name until set.
  QString Caption() const { return mCaption; }
  void SetCaption(const QString &caption);

  bool Checked() const { return mChecked; }
  void SetChecked(bool checked);
  bool Enabled() const { return mEnabled; }
  void SetEnabled(bool enabled);
  bool Visible() const { return mVisible; }
  void SetVisible(bool visible);

  QIcon Image() const { return mImage; }
  void SetImage(const QIcon &image);

  // The text of an edit or combo tool.
  QString Text() const override { return mText; }
  void SetText(const QString &text) override;

  // The list of a combo tool.
  void CBClear() override;
  void CBAddItem(const QString &item) override;
  QStringList Items() const { return mItems; }

  // The band a sub-band button drops down.
  QString SubBand() const { return mSubBand; }
  void SetSubBand(const QString &band) { mSubBand = band; }
  // A sub-band button that is also clicked (its band on the arrow).
  bool Split() const { return mSplit; }

  // The widget a custom tool hosts. The bar takes it into its own widgets;
  // it goes with the window.
  QWidget *Custom() const { return mCustom; }
  void SetCustom(QWidget *widget);

  // The actions of every copy of the tool on screen (buttons, menu items,
  // hosted widgets), for the bar and for tests.
  QList<QAction *> Actions() const;
  // The widgets of every copy of a label, edit or combo tool.
  QList<QWidget *> Widgets() const;

private:
  friend class Band;
  friend class ActiveBar;
  void Sync();
  void Track(QAction *action);
  void Track(QWidget *widget);

  ActiveBar *mBar;
  int mId;
  QString mName;
  ToolKind mKind;
  QString mCaption;
  bool mChecked = false;
  bool mCheckable = false;
  bool mEnabled = true;
  bool mVisible = true;
  QIcon mImage;
  QString mText;
  QStringList mItems;
  QString mSubBand;
  bool mSplit = false;
  QPointer<QWidget> mCustom;
  QList<QPointer<QAction>> mActions;
  QList<QPointer<QWidget>> mWidgets;
};

} // namespace bar
