#pragma once
// A system database of its own for the account tests, made from the shipped
// source (so 用户管理 is empty, as at a first start) and opened on
// myDbSystem; helpers to read 用户管理 back and to drive modal windows.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>

#include "data/VBDbOper.h"
#include "tests/data/test_DataFixtures.h"

namespace accounts_test {

class SystemDatabase : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(mDir.isValid());
    const QString path = mDir.path() + QStringLiteral("/Database.mdb");
    ASSERT_TRUE(datatest::MakeDatabase(
        path, datatest::SqlStatements(datatest::ModelSource("Database.sql"))));
    myDbSystem().CloseDataBase();
    ASSERT_TRUE(myDbSystem().OpenDataBaseAccess(path, QString(), true));
  }
  void TearDown() override { myDbSystem().CloseDataBase(); }

  // The rows of 用户管理 as "用户名|密码|盐|角色|单位名称", by 编号.
  static QStringList Users() {
    QStringList out;
    ado::Recordset rs = myDbSystem().QueryR(
        QStringLiteral("select 用户名,密码,盐,角色,单位名称 from 用户管理 order by 编号"));
    for (; !rs.Eof(); rs.MoveNext()) {
      QStringList row;
      for (int i = 0; i < 5; ++i) row << rs.Fields(i).Value().toString();
      out << row.join(QLatin1Char('|'));
    }
    return out;
  }
  static QString Column(const QString& column, int id) {
    ado::Recordset rs = myDbSystem().QueryR(QStringLiteral("select ") + column +
                                            QStringLiteral(" from 用户管理 where 编号=") +
                                            QString::number(id));
    return rs.Eof() ? QStringLiteral("<no row>") : rs.Fields(0).Value().toString();
  }

  QTemporaryDir mDir;
};

inline void SaveShot(QWidget& w, const QString& name) {
  w.show();
  QApplication::processEvents();
  const QImage shot = w.grab().toImage();
  ASSERT_FALSE(shot.isNull());
  const QString folder = QDir::currentPath() + QStringLiteral("/screenshots");
  QDir().mkpath(folder);
  EXPECT_TRUE(shot.save(folder + QLatin1Char('/') + name));
}

// Runs `act` on the modal window named `name` once it is up (polled from
// the event loop that its exec runs).
inline void WhenShown(QObject* owner, const QString& name, std::function<void(QWidget*)> act) {
  auto* timer = new QTimer(owner);
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, owner, [timer, name, act] {
    QWidget* w = QApplication::activeModalWidget();
    if (!w || w->objectName() != name || !w->isVisible()) return;
    timer->stop();
    timer->deleteLater();
    act(w);
  });
  timer->start();
}

}  // namespace accounts_test
