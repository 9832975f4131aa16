#include "platform/mo/MoRecordset.h"

#include <QDate>
#include <QFile>
#include <algorithm>
#include <vector>

#include "platform/mo/Ogr.h"
#include "platform/vb/Ansi.h"

namespace mo {

struct Recordset::State {
  ogr::Dataset dataset;
  OGRLayerH layer = nullptr;
  mo::TableDesc table;
  ogr::Feature current;
  // The table file, for texts: where each field lies in a record.
  QFile dbf;
  qint64 headerLen = 0, recordLen = 0;
  struct Slot {
    qint64 offset = 0, length = 0;
  };
  std::vector<Slot> slots;

  void ReadLayout() {
    if (!dbf.open(QIODevice::ReadOnly)) return;
    const QByteArray h = dbf.read(32);
    if (h.size() < 32) return;
    headerLen = quint8(h[8]) | (quint8(h[9]) << 8);
    recordLen = quint8(h[10]) | (quint8(h[11]) << 8);
    const QByteArray d = dbf.read(headerLen > 32 ? headerLen - 32 : 0);
    qint64 offset = 1;  // after the deletion flag
    for (qsizetype at = 0; at + 32 <= d.size() && d[at] != '\x0D'; at += 32) {
      const qint64 len = quint8(d[at + 16]);
      slots.push_back({offset, len});
      offset += len;
    }
    if (offset > recordLen || int(slots.size()) != table.FieldCount()) slots.clear();
  }

  // Records not marked deleted (OGR counts those too); -1 when the table
  // file cannot tell. Read once: the files do not change under a reader.
  int liveCount = -2;
  int LiveCount(qint64 total) {
    if (liveCount != -2) return liveCount;
    liveCount = -1;
    if (!dbf.isOpen() || recordLen <= 0 || headerLen <= 0 || !dbf.seek(headerLen)) return liveCount;
    qint64 live = 0, left = total;
    const qint64 chunk = 4096;
    while (left > 0) {
      const qint64 n = std::min(left, chunk);
      const QByteArray b = dbf.read(n * recordLen);
      if (b.size() != n * recordLen) return liveCount;
      for (qint64 r = 0; r < n; ++r) live += b[r * recordLen] != '*';
      left -= n;
    }
    liveCount = static_cast<int>(live);
    return liveCount;
  }

  // The text of field i of the current record as stored; null when unknown.
  QByteArray RawText(int i) {
    if (i >= int(slots.size()) || !current) return QByteArray();
    const qint64 fid = OGR_F_GetFID(current.get());
    if (fid < 0 || !dbf.seek(headerLen + fid * recordLen + slots[i].offset)) return QByteArray();
    QByteArray b = dbf.read(slots[i].length);
    if (b.size() != slots[i].length) return QByteArray();
    return b;
  }

  void Next() {
    ogr::QuietErrors quiet;
    current.reset(layer ? OGR_L_GetNextFeature(layer) : nullptr);
  }

  QVariant Attribute(int i) {
    OGRFeatureH f = current.get();
    if (f && table.FieldType(i) == moString) {
      QByteArray raw = RawText(i);
      if (!raw.isNull()) {
        // The .dbf pads texts with blanks to the field's width: the padding is
        // not part of the value (leading and inner blanks are).
        qsizetype n = raw.size();
        while (n > 0 && raw[n - 1] == ' ') --n;
        raw.truncate(n);
        return QVariant(vb::ansi::Decode(raw));
      }
    }
    if (!f || !OGR_F_IsFieldSetAndNotNull(f, i)) {
      // A blank text stays text; a blank number or date reads empty.
      return f && table.FieldType(i) == moString ? QVariant(QString()) : QVariant();
    }
    switch (table.FieldType(i)) {
      case moLong: {
        const GIntBig v = OGR_F_GetFieldAsInteger64(f, i);
        if (v >= INT_MIN && v <= INT_MAX) return QVariant(int(v));
        return QVariant(qlonglong(v));
      }
      case moBoolean: return QVariant(OGR_F_GetFieldAsInteger(f, i) != 0);
      case moDouble: return QVariant(OGR_F_GetFieldAsDouble(f, i));
      case moDate: {
        int y = 0, m = 0, d = 0, hh = 0, mm = 0, tz = 0;
        float ss = 0;
        if (!OGR_F_GetFieldAsDateTimeEx(f, i, &y, &m, &d, &hh, &mm, &ss, &tz)) return QVariant();
        const QDate date(y, m, d);
        return date.isValid() ? QVariant(date) : QVariant();
      }
      default: return QVariant(vb::ansi::Decode(QByteArray(OGR_F_GetFieldAsString(f, i))));
    }
  }
};

Recordset::Recordset(std::shared_ptr<void> dataset, const mo::TableDesc& table,
                     const QString& dbfPath)
    : mS(std::make_shared<State>()) {
  mS->dataset = std::move(dataset);
  mS->layer = mS->dataset ? GDALDatasetGetLayer(mS->dataset.get(), 0) : nullptr;
  mS->table = table;
  if (!dbfPath.isEmpty()) {
    mS->dbf.setFileName(dbfPath);
    mS->ReadLayout();
  }
  MoveFirst();
}

Recordset::~Recordset() = default;

bool Recordset::Eof() const { return !mS->current; }

void Recordset::MoveFirst() {
  if (mS->layer) OGR_L_ResetReading(mS->layer);
  mS->Next();
}

void Recordset::MoveNext() {
  if (mS->current) mS->Next();
}

int Recordset::Count() const {
  if (!mS->layer) return 0;
  const GIntBig n = OGR_L_GetFeatureCount(mS->layer, TRUE);
  if (n <= 0) return 0;
  const int live = mS->LiveCount(n);
  return live >= 0 ? live : static_cast<int>(n);
}

TableDesc Recordset::TableDesc() const { return mS->table; }

Field Recordset::Fields(const QString& name) const {
  // The field keeps the recordset's state alive, as a field object of the
  // map control outlives nothing it reads from.
  std::shared_ptr<State> s = mS;
  if (name.compare(QLatin1String("shape"), Qt::CaseInsensitive) == 0) {
    return Field(name, [s]() -> QVariant {
      if (!s->current) return QVariant();
      return QVariant::fromValue(ogr::ToShape(OGR_F_GetGeometryRef(s->current.get())));
    });
  }
  if (name.compare(QLatin1String("featureid"), Qt::CaseInsensitive) == 0) {
    return Field(name, [s]() -> QVariant {
      if (!s->current) return QVariant();
      return QVariant(static_cast<int>(OGR_F_GetFID(s->current.get())));
    });
  }
  const int i = mS->table.IndexOf(name);
  if (i < 0) return Field();
  return Field(mS->table.FieldName(i), [s, i]() -> QVariant { return s->Attribute(i); });
}

}  // namespace mo
