#pragma once
// The keys a user presses in a window, pressed at every Tab stop of it, with
// the stored values (every table of the project and system databases, the
// bytes of the project's layers) compared before and after each key. The
// user answers every message box as Enter answers it, closes every other
// modal window and cancels every file dialog. A change of the stored values
// is the user's only when the key was Space or Enter on the focused button
// and that button is declared a save (vb::Effect::Saves), or Enter in a box
// declared so (its Enter is the window's save).

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCryptographicHash>
#include <QDialog>
#include <QDir>
#include <QMap>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "data/VBDbOper.h"
#include "platform/vb/Interaction.h"
#include "tests/app/DecliningUser.h"

namespace key_sweep {

// A key as the keyboard sends it; `closes`: then the window is closed as the
// window manager closes it (Alt+F4, the close box).
struct Key {
  const char* name;
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
  bool closes;
};
inline const QList<Key>& Keys() {
  static const QList<Key> keys = {
      {"Delete", Qt::Key_Delete, Qt::NoModifier, false},
      {"Backspace", Qt::Key_Backspace, Qt::NoModifier, false},
      {"Space", Qt::Key_Space, Qt::NoModifier, false},
      {"Enter", Qt::Key_Return, Qt::NoModifier, false},
      {"Escape", Qt::Key_Escape, Qt::NoModifier, false},
      {"Ctrl+Z", Qt::Key_Z, Qt::ControlModifier, false},
      {"Alt+F4", Qt::Key_F4, Qt::AltModifier, true},
      {"close box", Qt::Key_unknown, Qt::NoModifier, true},
  };
  return keys;
}

// The stored values: the rows of each table, a hash of each layer file. Tables that
// keep only the windows' own layout or the log are left out.
class StoredValues {
 public:
  explicit StoredValues(const QString& projectFolder) : mFolder(projectFolder) {}
  QMap<QString, QByteArray> Take() const {
    QMap<QString, QByteArray> parts;
    Tables(myDbProject(), QStringLiteral("工程:"), parts);
    Tables(myDbSystem(), QStringLiteral("系统:"), parts);
    for (const QFileInfo& f : QDir(mFolder).entryInfoList(QDir::Files)) {
      static const QSet<QString> layerFiles = {"shp", "shx", "dbf", "prj", "cpg"};
      if (!layerFiles.contains(f.suffix().toLower())) continue;
      QFile file(f.filePath());
      parts[f.fileName()] =
          file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Md5) : "?";
    }
    return parts;
  }
  // The parts that differ; a table's with a row it lost and one it gained.
  static QStringList Changed(const QMap<QString, QByteArray>& before, const QMap<QString, QByteArray>& after) {
    QStringList changed;
    for (auto it = after.begin(); it != after.end(); ++it) {
      if (before.value(it.key()) == it.value()) continue;
      QString part = it.key();
      if (part.contains(QLatin1Char(':'))) {
        const QStringList was = QString::fromUtf8(before.value(it.key())).split(QChar(0x1e));
        const QStringList is = QString::fromUtf8(it.value()).split(QChar(0x1e));
        for (const QString& row : was)
          if (!is.contains(row)) {
            part += QStringLiteral(" -{%1}").arg(QString(row).replace(QChar(0x1f), QLatin1Char('|')));
            break;
          }
        for (const QString& row : is)
          if (!was.contains(row)) {
            part += QStringLiteral(" +{%1}").arg(QString(row).replace(QChar(0x1f), QLatin1Char('|')));
            break;
          }
      }
      changed << part;
    }
    for (auto it = before.begin(); it != before.end(); ++it)
      if (!after.contains(it.key())) changed << it.key();
    return changed;
  }

 private:
  static void Tables(VBDbOper& db, const QString& prefix, QMap<QString, QByteArray>& parts) {
    if (!db.State) return;
    for (const QString& table : db.GetTablesName(true, false, false)) {
      if (table == QStringLiteral("表格布局") || table == QStringLiteral("系统日志")) continue;
      QStringList rows;
      db.ReadRows(QStringLiteral("select * from [%1]").arg(table), {}, nullptr,
                  [&rows](const QVector<QVariant>& row) {
                    QStringList values;
                    for (const QVariant& v : row) values << (v.isNull() ? QStringLiteral("\x01") : v.toString());
                    rows << values.join(QChar(0x1f));
                    return true;
                  },
                  false);
      rows.sort();
      parts[prefix + table] = rows.join(QChar(0x1e)).toUtf8();
    }
  }
  QString mFolder;
};

// A user who presses Enter on every message box and input box.
class EnterAnswers : public vb::Responder {
 public:
  EnterAnswers() : mBefore(vb::SetResponder(this)) {}
  ~EnterAnswers() override { vb::SetResponder(mBefore); }
  int MsgBox(const QString& prompt, int buttons, const QString&) override {
    prompts << prompt;
    return vb::DefaultAnswer(buttons);
  }
  QString InputBox(const QString& prompt, const QString&, const QString& defaultText, bool* cancelled) override {
    prompts << prompt;
    if (cancelled) *cancelled = false;
    return defaultText;
  }
  QStringList prompts;

 private:
  vb::Responder* mBefore;
};

inline void Settle() {
  for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
}

inline QSet<QWidget*> VisibleWindows() {
  QSet<QWidget*> shown;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && !qobject_cast<QMenu*>(w)) shown.insert(w);
  return shown;
}

// Sweeps the keys over one window at a time; the failures gather in
// `failures`, one line each.
class Sweep {
 public:
  // Shows the window (it may block while the window is modal).
  using Open = std::function<void()>;
  // Puts the shown window into the user's state (a file loaded …).
  using Prepare = std::function<void(QWidget*)>;

  explicit Sweep(const QString& projectFolder) : mStored(projectFolder) {}

  // Every key at every Tab stop of the window that `open` shows; the window
  // is opened again (and prepared again) after each key that closed it.
  void Run(const QString& name, const Open& open, const Prepare& prepare = {}) {
    EnterAnswers answers;
    testing_support::DialogCanceller dialogs;
    mAnswers = &answers;
    mName = name;
    mStops = -1;
    Position at;
    for (int opening = 0;; ++opening) {
      const QMap<QString, QByteArray> before = mStored.Take();
      const Outcome outcome = OpenAndPress(open, prepare, at);
      if (outcome == Outcome::Done) break;
      if (outcome == Outcome::NoWindow) {
        // A run with no window of its own (or one refused): the Enter
        // answers to its questions keep everything.
        const QStringList changed = StoredValues::Changed(before, mStored.Take());
        if (opening)
          failures << name + QStringLiteral(": no window opened again after ") + Where(at);
        else if (!changed.isEmpty())
          failures << name + QStringLiteral(": run with Enter's answers changed ") +
                          changed.join(QLatin1Char(',')) + Asked();
        break;
      }
      if (opening > 4 * Keys().size() * (mStops + 1)) {
        failures << name + QStringLiteral(": the window keeps closing");
        break;
      }
    }
    mAnswers = nullptr;
  }

  QStringList failures;
  int keysPressed = 0;
  int stopsSeen = 0;

 private:
  struct Position {
    int stop = 0, key = 0;
  };
  enum class Outcome { Done, Closed, NoWindow };

  Outcome OpenAndPress(const Open& open, const Prepare& prepare, Position& at) {
    const QSet<QWidget*> before = VisibleWindows();
    mBaseline = before;
    std::optional<Outcome> outcome;
    QPointer<QWidget> window;
    // A modal window is swept while it runs, from inside its own loop.
    QTimer claim;
    claim.setInterval(20);
    QObject::connect(&claim, &QTimer::timeout, [&] {
      QWidget* m = QApplication::activeModalWidget();
      if (outcome || !m || before.contains(m) || !m->isVisible()) return;
      claim.stop();
      window = m;
      outcome = Press(m, prepare, at);
      if (window && window->isVisible()) Dismiss(window);
    });
    // Any other modal window shown meanwhile is closed as a user closes it.
    QTimer closer;
    closer.setInterval(10);
    QObject::connect(&closer, &QTimer::timeout, [&] {
      QWidget* m = QApplication::activeModalWidget();
      if (m && m != mSwept && window == mSwept && mSwept) Dismiss(m);
    });
    claim.start();
    closer.start();
    open();
    Settle();
    claim.stop();
    if (!outcome) {
      for (QWidget* w : VisibleWindows() - before) {
        window = w;
        break;
      }
      if (!window) return Outcome::NoWindow;
      outcome = Press(window, prepare, at);
    }
    closer.stop();
    mSwept = nullptr;
    if (window && window->isVisible()) {
      window->close();
      Settle();
      if (window && window->isVisible()) window->hide();
    }
    CloseNew(nullptr);
    return *outcome;
  }

  static void Dismiss(QWidget* w) {
    if (auto* d = qobject_cast<QDialog*>(w))
      d->reject();
    else
      w->close();
  }

  // Closes the windows shown since the window was opened, but `keep`.
  void CloseNew(QWidget* keep) {
    for (QWidget* w : VisibleWindows() - mBaseline) {
      if (w == keep) continue;
      QPointer<QWidget> open(w);
      Dismiss(w);
      Settle();
      if (open && open->isVisible()) open->hide();
    }
  }

  static QList<QPointer<QWidget>> TabStops(QWidget* window) {
    QList<QPointer<QWidget>> stops;
    QList<QWidget*> all{window};
    all << window->findChildren<QWidget*>();
    for (QWidget* w : all)
      if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && w->window() == window)
        stops << w;
    return stops;
  }

  static QString Describe(const QWidget* w) {
    QString d = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty()) d += QLatin1Char(' ') + w->objectName();
    if (auto* b = qobject_cast<const QAbstractButton*>(w)) d += QStringLiteral(" [%1]").arg(b->text().remove('&'));
    return d;
  }
  QString Asked() const {
    return mAnswers->prompts.isEmpty() ? QStringLiteral(" with no question")
                                       : QStringLiteral(", asked: ") + mAnswers->prompts.join(QStringLiteral(" | "));
  }
  QString Where(const Position& at) const {
    return QStringLiteral("stop %1 %2").arg(at.stop).arg(at.key < Keys().size() ? Keys()[at.key].name : "");
  }

  // The last row of each list of the window ticked and current, as a user
  // leaves it (the last: in a list of users, not the one logged in).
  static void TickLastRows(QWidget* window) {
    for (QAbstractItemView* view : window->findChildren<QAbstractItemView*>()) {
      QAbstractItemModel* model = view->model();
      if (!model || model->rowCount() == 0) continue;
      const QModelIndex last = model->index(model->rowCount() - 1, 0);
      view->setCurrentIndex(last);
      if (model->flags(last) & Qt::ItemIsUserCheckable) model->setData(last, Qt::Checked, Qt::CheckStateRole);
    }
  }

  Outcome Press(QWidget* window, const Prepare& prepare, Position& at) {
    QPointer<QWidget> w(window);
    mSwept = window;
    window->activateWindow();
    Settle();
    if (prepare) prepare(window);
    if (!w) return Outcome::Closed;
    TickLastRows(window);
    Settle();
    QList<QPointer<QWidget>> stops = TabStops(window);
    if (mStops < 0) {
      for (const QString& d : testing_support::ChangingDefaults(*window))
        failures << mName + QStringLiteral(": Enter presses ") + d;
      mStops = stops.size();
      stopsSeen += mStops;
    }
    QMap<QString, QByteArray> stored = mStored.Take();
    for (; at.stop < stops.size(); ++at.stop, at.key = 0) {
      for (; at.key < Keys().size(); ++at.key) {
        if (!w || !w->isVisible()) return Outcome::Closed;
        QWidget* stop = stops[at.stop];
        if (!stop || !stop->isVisible() || !stop->isEnabled()) break;
        const Key& key = Keys()[at.key];
        window->activateWindow();
        stop->setFocus(Qt::TabFocusReason);
        QWidget* focused = QApplication::focusWidget();
        if (!focused || focused->window() != window) focused = stop;
        const QString said = Describe(focused);
        // The user's explicit save: Space or Enter on a declared button, or
        // Enter in a box whose Enter is declared its window's save.
        const bool button = qobject_cast<QAbstractButton*>(focused);
        const bool saves = vb::DeclaredEffect(focused) == vb::Effect::Saves &&
                           (key.key == Qt::Key_Return || (button && key.key == Qt::Key_Space));
        mAnswers->prompts.clear();
        if (key.key != Qt::Key_unknown) QTest::keyClick(focused, key.key, key.modifiers);
        Settle();
        if (key.closes && w && w->isVisible()) {
          w->close();
          Settle();
        }
        ++keysPressed;
        CloseNew(w);
        const QMap<QString, QByteArray> now = mStored.Take();
        const QStringList changed = StoredValues::Changed(stored, now);
        if (!changed.isEmpty() && !saves)
          failures << QStringLiteral("%1: %2 at %3 (stop %4) changed %5%6")
                          .arg(mName, QString::fromLatin1(key.name), said)
                          .arg(at.stop)
                          .arg(changed.join(QLatin1Char(',')), Asked());
        stored = now;
        if (!w || !w->isVisible()) {
          ++at.key;
          return Outcome::Closed;
        }
      }
    }
    return Outcome::Done;
  }

  StoredValues mStored;
  EnterAnswers* mAnswers = nullptr;
  QString mName;
  int mStops = -1;
  QSet<QWidget*> mBaseline;
  QPointer<QWidget> mSwept;
};

}  // namespace key_sweep
