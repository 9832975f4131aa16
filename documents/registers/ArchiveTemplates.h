#pragma once
// The two Word templates of the property archives, made in code so that
// they are reproducible: 归档文件目录.docx (the archive catalogue of the
// county, a township or a village) and 产权档案.docx (one archive copy of a
// household). Each place that the export fills is a named place of the
// template; the export's place tables (ArchiveExport.cpp) map the lines it
// fills to these names.

#include <QString>

#include "platform/office/Status.h"

namespace ArchiveTemplates {

inline constexpr const char16_t* CatalogueFile = u"归档文件目录.docx";
inline constexpr const char16_t* ArchiveFile = u"产权档案.docx";

// Named places of the catalogue: the level's name and the archive year.
inline constexpr const char16_t* PlaceLevel = u"单位";
inline constexpr const char16_t* PlaceYear = u"年度";
// Named places of the archive copy.
inline constexpr const char16_t* PlaceCounty = u"旗县";
inline constexpr const char16_t* PlaceTownship = u"苏木镇";
inline constexpr const char16_t* PlaceVillage = u"嘎查村";
inline constexpr const char16_t* PlaceGroup = u"组社";
inline constexpr const char16_t* PlaceHolder = u"单位或个人";
inline constexpr const char16_t* PlaceGovernment = u"人民政府";
inline constexpr const char16_t* PlaceDate = u"日期";

// The folder of the templates: Model/Table of the program folder.
QString Folder();

// Writes both templates into `folder` (made when missing), replacing
// earlier ones.
office::Status Write(const QString& folder);

}  // namespace ArchiveTemplates
