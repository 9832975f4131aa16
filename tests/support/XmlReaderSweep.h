#pragma once
// One reader of XML files fed the same hostile files as every other: an
// element of tens of thousands of attributes (which kept readers busy for
// minutes), nesting of 100,000 levels, a file beyond the reader's size, one
// attribute beyond its length and more elements than it takes. Each must be
// refused with the bound it broke named, and a settings file that is
// rewritten kept beside the new one as ".bad".

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>

#include "platform/vb/Interaction.h"
#include "platform/vb/XmlBounds.h"
#include "tests/support/DeepXml.h"
#include "tests/support/ScriptedResponder.h"

namespace testing_support {

inline void Write(const QString& path, const QByteArray& bytes) {
  ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(f.write(bytes), bytes.size());
}

// What one reader does with the file at a path: the text the user is told
// (or the reader's refusal), "" when nothing.
struct Reader {
  const char* name;
  vb::XmlLimits limits;
  QByteArray root;
  bool setsAside;  // a settings file rewritten: the old one kept as .bad
  std::function<QString(int n)> place;  // where its file goes for case n
  std::function<QString(const QString& path)> read;
  // Puts the document where the reader finds it (the file itself by default).
  std::function<void(const QString& path, const QByteArray& xml)> write = Write;
};

// The prompt of the one message box `run` shows ("" for none).
inline QString Told(const std::function<void()>& run) {
  ScriptedResponder boxes;
  boxes.Msg(vb::vbOK);
  run();
  return boxes.Prompts().empty() ? QString() : boxes.Prompts()[0].prompt;
}

// Feeds `r` each hostile file; `n` numbers the places of its files.
inline void SweepHostileXml(const Reader& r, int* n) {
  SCOPED_TRACE(r.name);
  using vb::XmlBound;
  const bool large = r.limits.bytes > (qint64(4) << 20);
  const struct {
    const char* what;
    QByteArray xml;  // null: a file one byte beyond the reader's size
    XmlBound bound;
  } hostile[] = {
      {"many attributes", ManyAttributesXml(r.root, large ? 200000 : 90000), XmlBound::Attributes},
      {"100,000 levels", NestedXml(r.root, 100000), XmlBound::Depth},
      {"one long attribute", LongAttributeXml(r.root, r.limits.attribute + 1), XmlBound::Attribute},
      {"many elements", ManyElementsXml(r.root, r.limits.elements + 1), XmlBound::Elements},
      {"a file beyond the size", QByteArray(), XmlBound::Bytes},
  };
  for (const auto& h : hostile) {
    SCOPED_TRACE(h.what);
    // The parts of an Office package are bounded by the package first.
    if (h.xml.isNull() && r.limits.bytes == vb::kOfficeXml.bytes) continue;
    const QString path = r.place(++*n);
    if (h.xml.isNull()) {
      ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
      QFile f(path);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
      ASSERT_TRUE(f.resize(r.limits.bytes + 1));  // sparse: nothing written
    } else {
      ASSERT_NO_FATAL_FAILURE(r.write(path, h.xml));
    }
    const QString said = r.read(path);
    EXPECT_TRUE(said.contains(vb::XmlBoundText(h.bound, r.limits))) << said.left(300).toStdString();
    if (r.setsAside) {
      EXPECT_TRUE(said.contains(QStringLiteral("原文件已改名为“%1.bad”").arg(QDir::toNativeSeparators(path))))
          << said.left(300).toStdString();
      EXPECT_TRUE(QFile::remove(path + ".bad"));
    }
    QFile::remove(path);
  }
}

}  // namespace testing_support
