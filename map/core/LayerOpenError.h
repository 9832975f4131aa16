#pragma once
// A layer file that is there but cannot be opened (a damaged shapefile, a
// file that cannot be read): the openers give nothing then, as for a file
// that is missing, and tell the user why, so that the reason the reader
// found does not stop inside it.

#include <QString>

namespace mo {
class FeatureStore;
class Recordset;
}

// Shows the box "错误信息" naming the file and the reason.
void ShowLayerOpenError(const QString& path, const QString& reason);

// A big shapefile opens before each of its records is checked; from now on,
// a damaged record found in one later (while it is drawn or searched) is
// told in the box "错误信息" too, once for the open layer.
void ShowLayerDamageWhenFound();

// "图层文件“<path>”有损坏的记录：<reason>": why a run that would copy or
// write that record as a null shape is refused.
QString DamagedRecordText(const QString& path, const QString& reason);
// The same for record `fid` of `store` ("" when its shape reads soundly).
QString DamagedRecordText(const mo::FeatureStore& store, int fid);
// The same for the current record of `records`.
QString DamagedRecordText(const mo::Recordset& records);
