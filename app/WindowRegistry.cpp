/*
 * Maps window names to factories in one static table, created on first use so that registration
 * works even during static initialisation; Open looks a name up and runs its factory.
 */
#include "app/WindowRegistry.h"

#include <QHash>
#include <algorithm>

#include "platform/vb/Interaction.h"

namespace WindowRegistry {
namespace {

QHash<QString, Factory>& Table() {
  static QHash<QString, Factory> table;
  return table;
}

}  // namespace

// A second registration under the same name replaces the first.
void Register(const QString& name, Factory factory) { Table().insert(name, std::move(factory)); }

void Unregister(const QString& name) { Table().remove(name); }

bool IsRegistered(const QString& name) { return Table().contains(name); }

Factory Registered(const QString& name) { return Table().value(name); }

QStringList Names() {
  QStringList names = Table().keys();
  // QHash returns its keys in no fixed order.
  std::sort(names.begin(), names.end());
  return names;
}

QString NotYetText(const QString& function) {
  return QStringLiteral("“") + function + QStringLiteral("”功能尚未提供。");
}

bool Open(const QString& name, const WindowRequest& request, const QString& function) {
  const auto it = Table().constFind(name);
  // An empty factory counts as not registered, since calling it would fail.
  if (it == Table().constEnd() || !*it) {
    vb::MsgBox(NotYetText(function), vb::vbInformation, QStringLiteral("提示"));
    return false;
  }
  // A copy: the factory may register or unregister windows itself.
  const Factory factory = *it;
  factory(request);
  return true;
}

}  // namespace WindowRegistry
