#pragma once
// The four contract templates of Model/Table, made in code so that their
// wording and their named places are reviewed with the writers that fill
// them (ContractDoc.h). One template per contract form and size: the one
// without "_" carries a continuation table for the patches from the eighth
// on. tools/mkcontracttemplates writes them into the runtime Model folder.

#include <QString>
#include <QStringList>

#include "platform/office/Status.h"

namespace ContractTemplates {

enum class Form { Household, Other };

// "家庭承包合同.docx", "家庭承包合同_.docx", "其它承包合同.docx" or
// "其它承包合同_.docx".
QString FileName(Form form, bool continuation);
QStringList FileNames();

// Writes the template of `form` to `path`, with the continuation table when
// `continuation`.
office::Status Write(Form form, bool continuation, const QString& path);
// Writes all four into `folder` (made when missing).
office::Status WriteAll(const QString& folder);

// Names of the template's places (bookmarks); see ContractDoc.cpp for the
// lines and characters they stand for.
namespace Place {
inline const QString Penalty = QStringLiteral("违约金额");
inline const QString Other1 = QStringLiteral("其它事项1");
inline const QString Other2 = QStringLiteral("其它事项2");
inline const QString Other3 = QStringLiteral("其它事项3");
inline const QString NumberLine = QStringLiteral("合同字号行");
inline const QString IssuerLine = QStringLiteral("发包方行");
inline const QString HolderLine = QStringLiteral("承包方行");
inline const QString TermLine = QStringLiteral("承包期限行");
inline const QString Price = QStringLiteral("承包价格");
inline const QString Total = QStringLiteral("承包总额");
inline const QString PaymentMark = QStringLiteral("支付方式");
inline const QString CashTime = QStringLiteral("现金支付时间");
inline const QString GoodsName = QStringLiteral("实物名称");
inline const QString GoodsQuantity = QStringLiteral("实物数量");
inline const QString GoodsTime = QStringLiteral("实物支付时间");
}  // namespace Place

}  // namespace ContractTemplates
