// The design-time package's registration: the palette page "RyxReporter", the report classes
// known without a palette button, the component editor of a group page (double click: the Band
// Manager) and the property editors of the report's references to variables, totals, levels,
// bands, data sets and data-source guides. RegisterRyxidePackage adds the package to the
// designer's registry; the designer calls Register when it loads the package.
#pragma once

#include "platform/designer/DesignEditors.h"

#include <QImage>
#include <QString>
#include <QStringList>

namespace ryx {

class TJexPage;

// The component editor of a group page: makes the page's Band Manager (hidden) when the page has
// none, and shows it from the second double click on.
class TJexGrouppageEditor : public platform::TComponentEditor {
  RYX_CLASS(TJexGrouppageEditor, platform::TComponentEditor)
public:
  void Create(platform::TComponent* AComponent, platform::IDesigner* ADesigner) override;
  void Edit() override;
  void ExecuteVerb(int Index) override;
  QString GetVerb(int Index) override;
  int GetVerbCount() override;

private:
  bool FFirst = false;
};

// A reference to a variable (not a total): the page's variables, by name in any letter case.
class TJexVarProperty : public platform::TComponentProperty {
  RYX_CLASS(TJexVarProperty, platform::TComponentProperty)
public:
  QString GetValue() override;
  void GetValues(const platform::TGetStrProc& Proc) override;
  void SetValue(const QString& Value) override;

  TJexPage* GetPage();
  // Refills the page's lists of the data sources the form can reach.
  void SetDataLists();
  void AddDataLists(const QString& S);
};

// A reference to a total variable.
class TJexTotalVarProperty : public platform::TComponentProperty {
  RYX_CLASS(TJexTotalVarProperty, platform::TComponentProperty)
public:
  QString GetValue() override;
  void GetValues(const platform::TGetStrProc& Proc) override;
  void SetValue(const QString& Value) override;
};

// A reference to an update level of the same page.
class TJexLevelProperty : public platform::TComponentProperty {
  RYX_CLASS(TJexLevelProperty, platform::TComponentProperty)
public:
  QString GetValue() override;
  void GetValues(const platform::TGetStrProc& Proc) override;
  void SetValue(const QString& Value) override;

protected:
  // Header levels are refused by the total label's level.
  virtual bool TakesHeaders() const { return true; }
};

// The level of a total label: header levels neither offered nor taken.
class TJexTotalLevelProperty : public TJexLevelProperty {
  RYX_CLASS(TJexTotalLevelProperty, TJexLevelProperty)
protected:
  bool TakesHeaders() const override { return false; }
};

// A reference that cannot be typed or picked; the referenced object's properties expand in place.
class TJexReadOnlySubProperty : public platform::TClassProperty {
  RYX_CLASS(TJexReadOnlySubProperty, platform::TClassProperty)
public:
  platform::TPropertyAttributes GetAttributes() override;
};

// The old data-set reference: nothing offered, only clearing taken.
class TJexDataSetProperty : public platform::TComponentProperty {
  RYX_CLASS(TJexDataSetProperty, platform::TComponentProperty)
public:
  QString GetValue() override;
  void GetValues(const platform::TGetStrProc& Proc) override;
  void SetValue(const QString& Value) override;
};

// The data source of a data-source guide, expanded in place.
class TJexDataSourceDSGProperty : public platform::TClassProperty {
  RYX_CLASS(TJexDataSourceDSGProperty, platform::TClassProperty)
public:
  platform::TPropertyAttributes GetAttributes() override;
  QString GetValue() override;
};

// The band of a band's reserve space: a band of the same page.
class TJexReserveBandProperty : public platform::TComponentProperty {
  RYX_CLASS(TJexReserveBandProperty, platform::TComponentProperty)
public:
  QString GetValue() override;
  void GetValues(const platform::TGetStrProc& Proc) override;
  void SetValue(const QString& Value) override;
};

// The designer of the form that holds Component (its first owner that is a form); null outside
// a designer.
platform::IDesigner* FormDesigner(platform::TComponent* Component);

// The package's registrations (called by the designer when it loads the package).
void Register();

// The names of the package's palette pictures: the palette classes in capitals, then the text
// label's.
const QStringList& PictureNames();
// The palette picture of the package (24 x 24 px) named Name ("TJEXLINE"); null for other names.
QImage RyxidePicture(const QString& Name);

// Adds the package "ryxide" to the designer's registry and runs the package's initialisation
// (once): the report classes become known to form files and the report's design hook is set.
void RegisterRyxidePackage();

} // namespace ryx
