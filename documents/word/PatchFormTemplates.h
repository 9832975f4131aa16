#pragma once
// Our Word templates of the three forms of one patch (Model/Table): the
// survey card 小班调查卡.docx, the registration application 林权登记申请表.docx
// and the survey registration form 林权勘查登记表.docx. They are made here in
// code, so that their places and table cells stay what the writers
// (PatchForms) address: each writer's table of places names the bookmarks
// set here, and the cells are those of table 1.

#include <QString>

#include "platform/office/Status.h"

namespace PatchFormTemplates {

// File names in Model/Table.
QString SurveyCardName();              // 小班调查卡.docx
QString ApplicationFormName();         // 林权登记申请表.docx
QString SurveyRegistrationFormName();  // 林权勘查登记表.docx

// The named places.
QString SurveyCardTextPlace();       // line 2 of the survey card: its running text
QString ApplicationNumberPlace();    // line 2 of the application: application number and date

// The type of the application's boundary points (row 9 of table 1), in
// points.
double PointSize();

office::Status WriteSurveyCard(const QString& path);
office::Status WriteApplicationForm(const QString& path);
office::Status WriteSurveyRegistrationForm(const QString& path);
// All three into `folder` (made when missing).
office::Status WriteAll(const QString& folder);

}  // namespace PatchFormTemplates
