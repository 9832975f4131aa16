#pragma once
// The three Word forms of one patch, from the patch's context menu on the
// main map: the survey card (小班调查卡), the registration application
// (林权登记申请表) and the survey registration form (林权勘查登记表). Each
// fills our template (Model/Table) with the patch's row of the form's view,
// a picture (the patch alone, or the neighbour sketch) and the patch's
// boundary-point list, saves it in the documents folder of the program
// folder (UserDocuments.h) under a name of its own,
// "<household>_<patch id>_<form>.docx" (numbered "(k)" when the name is
// taken), and hands it to the user: opened with the desktop's application,
// or, when none opens it, the user is told where it is. Nothing is written
// to the database.
//
// The village exports write the same forms under a target path instead:
// the template is filled in memory and saved there in one step, so that a
// document already there is replaced only once the new one is complete;
// nothing goes to the user and failures come back to the caller.
//
// The object keeps the two hidden maps the pictures are drawn on (Map2 for
// the survey card and the survey registration form, Map3 for the
// registration application; on the main window 5115 by 3570 and 6255 by 2295
// twips) and one MoAddFeatures and one MoNeighbor for every run.

#include <QObject>
#include <QSize>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "documents/pictures/MoAddFeatures.h"
#include "documents/pictures/MoNeighbor.h"
#include "documents/word/VBWordOper.h"
#include "platform/mo/Map.h"
#include "platform/mo/MapLayer.h"

namespace ado {
class Field;
}

class PatchForms : public QObject {
  Q_OBJECT
 public:
  using LayerRef = std::optional<mo::MapLayer>;

  // The main window's maps.
  explicit PatchForms(QObject* parent = nullptr);
  // Maps of the given sizes in twips.
  PatchForms(QSize map2Twips, QSize map3Twips, QObject* parent = nullptr);
  ~PatchForms() override;

  struct Result {
    enum Kind { Written, NothingToWrite, Failed };
    Kind kind = NothingToWrite;
    QString path;   // the document written (Written)
    QString error;  // what went wrong (Failed)
    // Handed to the user: whether an application opened it.
    bool opened = true;
  };
  // Each writes the form of patch `id` under `targetPath`, replacing a
  // document there once the new one is complete; NothingToWrite when the
  // patch has no row in the form's view. No message but the data layer's.
  Result WriteSurveyCard(const LayerRef& polygonLayer, const LayerRef& lineLayer, const QString& id,
                         const QString& targetPath);
  Result WriteApplicationForm(const LayerRef& polygonLayer, const LayerRef& lineLayer, const QString& id,
                              const QString& targetPath);
  Result WriteSurveyRegistrationForm(const LayerRef& polygonLayer, const LayerRef& lineLayer, const QString& id,
                                     const QString& targetPath);

  // Each writes the form of patch `id` and returns the document's path; ""
  // when nothing was written: the patch has no row in the form's view (no
  // message), or the template is missing or Word work failed (after a
  // message). A document that no application opened is named to the user.
  QString WritePatchSurveyCard(const LayerRef& polygonLayer, const LayerRef& lineLayer, const QString& id);
  QString WritePatchApplicationForm(const LayerRef& polygonLayer, const LayerRef& lineLayer, const QString& id);
  QString WritePatchSurveyRegistrationForm(const LayerRef& polygonLayer, const LayerRef& lineLayer,
                                           const QString& id);

  // Types the value (宋体 14, underlined, distributed) and then its label
  // (宋体 16, distributed).
  static office::Status AddCardField(VBWordOper& word, const QString& value, const QString& label);
  // Shows the patch alone on Map2 ("面" from the polygon layer, else the line
  // layer); nothing without its feature or shape.
  void DrawPatchPicture(const LayerRef& polygonLayer, const LayerRef& lineLayer, const QString& id,
                        const QString& type);

  // The parcel number's village part: a code of 10 characters or more as
  // abcdef-gh-ij (its first ten), a shorter one unchanged.
  static QString VillageCodeText(const QString& code);
  // The compartment number: "    " + characters 9 and 10 + "    " of a code
  // of 10 characters or more, a shorter code itself.
  static QString CompartmentNumber(const QString& code);
  // The marks of the survey method and of the land use.
  static QString SurveyMethodMarks(const QString& method);
  static QString LandUseMarks(const QString& contractForm);
  // The marks of the registration type: "" for an unknown type.
  static QString RegistrationTypeMarks(const QString& type);
  // The pieces of a boundary-point list between its column breaks.
  static QStringList Columns(const QString& points);

  // The places of the templates that the writers address by line.
  static std::vector<WordPlace> SurveyCardPlaces();
  static std::vector<WordPlace> ApplicationFormPlaces();

  mo::Map* Map2() const { return mMap2.get(); }
  mo::Map* Map3() const { return mMap3.get(); }
  MoAddFeatures& AddFeatures() { return mAddFeatures; }
  MoNeighbor& Neighbor() { return mNeighbor; }

 private:
  // Opens the template to fill; false with `error` set. The form is saved
  // under its own path at the end (Finish), so that a failure leaves no file.
  static bool OpenForm(VBWordOper& word, const QString& templateName, QString& error);
  // The end of a form: a failed Word step keeps the form from the user; else
  // it is saved under `targetPath`, or under its own name in the documents
  // folder ("<holder>_<id>_<form name>") and handed to the user.
  static Result Finish(VBWordOper& word, const office::Status& firstFailure, const QString& targetPath,
                       const QString& holder, const QString& id, const QString& templateName);
  // Tells a failure of a form that goes to the user, or where a form is that
  // no application opened; its path.
  static QString HandToUser(const Result& r);
  // The neighbour sketch of `id` on `map`, its PNG (empty for none). A form
  // of its own keeps the picture in TEMP as well; the village exports make
  // it in memory only.
  QByteArray Sketch(mo::Map* map, const LayerRef& polygonLayer, const QString& id, bool keepFile);

  std::unique_ptr<mo::Map> mMap2, mMap3;
  MoAddFeatures mAddFeatures;
  MoNeighbor mNeighbor;
};
