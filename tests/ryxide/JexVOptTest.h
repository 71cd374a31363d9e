// The fixture of the Data Control Center's tests: a report being designed with its Band Manager,
// a Center working on its page, and in-memory data sets on the form whose field lists the tests
// change.
#pragma once

#include "RyxideFixture.h"
#include "platform/data/DataSet.h"
#include "platform/data/MemDataSet.h"
#include "ryxcore/report/JexCtrl.h"
#include "ryxide/JexVOpt.h"
#include "ryxide/PAGEMAN.h"

#include <QStringList>

namespace ryxidetest {

struct TDataCenterFixture : TReportFormFixture {
  void SetUp() override {
    TReportFormFixture::SetUp();
    Report->RepDesign()->CreatePageManager();
    Manager = dynamic_cast<ryx::TJexPageManager*>(Page->PageManager());
    ASSERT_NE(Manager, nullptr);
    Center = platform::TComponent::Create<ryx::TJexDSVariableOptions>(nullptr);
    Center->SetPageManager(Manager);
    Manager->DataControl = Center; // the Band Manager's messages reach this Center
  }
  void TearDown() override {
    Center->Free();
    TReportFormFixture::TearDown();
  }

  // A data source called Name + "Source" on a closed in-memory data set called Name.
  platform::TDataSource* AddSource(const QString& Name, const QStringList& Fields) {
    auto* data = platform::TComponent::Create<platform::TMemDataSet>(Root);
    data->SetName(Name);
    auto* source = platform::TComponent::Create<platform::TDataSource>(Root);
    source->SetName(Name + QStringLiteral("Source"));
    source->SetDataSet(data);
    SetFields(source, Fields);
    return source;
  }
  // Count fields called Prefix1, Prefix2, ...
  static QStringList Numbered(const QString& Prefix, int Count) {
    QStringList out;
    for (int i = 1; i <= Count; ++i)
      out << Prefix + QString::number(i);
    return out;
  }
  static void SetFields(platform::TDataSource* Source, const QStringList& Fields) {
    platform::TFieldDefs* defs = Source->DataSet()->FieldDefs();
    defs->Clear();
    for (const QString& f : Fields)
      defs->Add(f, platform::ftString, 20);
  }
  // A guide for Source made by hand (the page makes its own on its variable-list rebuild) and
  // the page's lists of reachable data sources refilled.
  ryx::TJexDSGuide* AddGuide(platform::TDataSource* Source) {
    auto* guide = platform::TComponent::Create<ryx::TJexDataSourceGuide>(Root);
    ryx::JexAutoSetComponentName(guide, QStringLiteral("DataSourceGuide"), false);
    guide->SetParent(Page);
    guide->SetDataSource(Source);
    guide->SetUpdateLevel(Page->Detail()->Updatelevel());
    RefillSources();
    return guide;
  }
  void RefillSources() {
    Page->FullDSList().clear();
    Page->FullDSNames().clear();
    Manager->SetDataLists();
  }
  std::vector<ryx::TJexDBVar*> AutoVars(ryx::TJexDSGuide* Guide) const {
    std::vector<ryx::TJexDBVar*> vars;
    ryx::FillDsgVarList(Guide, vars);
    return vars;
  }
  QStringList AutoVarNames(ryx::TJexDSGuide* Guide) const {
    QStringList out;
    for (ryx::TJexDBVar* v : AutoVars(Guide))
      out << v->Name();
    return out;
  }
  static QStringList Rows(const platform::TListBox* List) { return List->Items()->ToStringList(); }
  // Selects exactly the rows of List whose texts are given.
  static void Select(platform::TListBox* List, const QStringList& Texts) {
    List->ClearSelection();
    for (int i = 0; i < List->Count(); ++i)
      if (Texts.contains(List->Items()->Strings(i))) List->SetSelected(i, true);
  }
  // A label on the detail band showing Var, so the page uses it.
  ryx::TJexvarlabel* Show(ryx::TJexVar* Var) {
    auto* label = platform::TComponent::Create<ryx::TJexvarlabel>(Root);
    ryx::JexAutoSetComponentName(label, QStringLiteral("Label"), false);
    label->SetParent(Page->Detail());
    label->SetVariable(Var);
    return label;
  }
  // The current guide row is the guide of the data source called FullName.
  void CurrentRow(const QString& FullName) {
    Center->RefreshLists();
    for (std::size_t i = 0; i < Center->DsgList().size(); ++i)
      if (Center->DsgList()[i]->DataSourceName == FullName)
        Center->DataSourceList()->SetRow(static_cast<int>(i));
    Center->UpdateCFList();
  }
  std::vector<platform::TComponent*> Selection() const { return Form->Selection(); }
  bool TakeModified() {
    const bool was = Form->IsModified();
    Form->SetModified(false);
    return was;
  }

  ryx::TJexPageManager* Manager = nullptr;
  ryx::TJexDSVariableOptions* Center = nullptr;
};

} // namespace ryxidetest
