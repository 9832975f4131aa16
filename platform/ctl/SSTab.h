#pragma once
// The tab control: pages by caption, the current tab by index (0-based, as
// VB's Tab) and the caption of the current tab.

#include <QString>
#include <QTabWidget>

namespace ctl {

class SSTab : public QTabWidget {
  Q_OBJECT
 public:
  explicit SSTab(QWidget* parent = nullptr);

  // Adds a page with `caption`; returns the page (a new empty widget when
  // none is given).
  QWidget* AddTab(const QString& caption, QWidget* page = nullptr);

  int Tabs() const { return count(); }
  int Tab() const { return currentIndex(); }
  void SetTab(int index);
  // "" for an index outside the tabs.
  QString TabCaption(int index) const;
  void SetTabCaption(int index, const QString& caption);
  // The caption of the current tab.
  QString Caption() const { return TabCaption(Tab()); }
  bool TabEnabled(int index) const { return isTabEnabled(index); }
  void SetTabEnabled(int index, bool on) { setTabEnabled(index, on); }

 Q_SIGNALS:
  // The current tab changed; `previousTab` is the one left.
  void Click(int previousTab);

 private:
  int mLast = -1;
};

}  // namespace ctl
