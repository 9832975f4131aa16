#pragma once
// A combo tool of a bar (the bar control's combo box): what the list fillers
// call on it. The bar layer implements it.

#include <QString>

namespace ctl {

class ComboTool {
 public:
  virtual ~ComboTool() = default;
  virtual void CBClear() = 0;
  virtual void CBAddItem(const QString& item) = 0;
  virtual QString Text() const = 0;
  virtual void SetText(const QString& text) = 0;
};

}  // namespace ctl
