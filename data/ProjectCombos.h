#pragma once
// Combo boxes filled from the project database (myDbProject()).

#include <QComboBox>
#include <QString>

// Appends the distinct values of a field of the project database (blank
// values passed over; with `KeepOriginal`, values already in the list too).
void ComboAddList(QComboBox* mCombo, const QString& TableName, const QString& FieldName,
                  bool KeepOriginal = false, const QString& WhereString = QString());
// Empties the list, then appends the dictionary values of the field from
// 字段值 and, with `ExpandValue`, the values the table holds beyond them.
void ComboAddList2(QComboBox* mCombo, const QString& TableName, const QString& FieldName,
                   bool ExpandValue = false);
