// Small components and editors for the designer tests: a component with reference, colour and
// event properties, a derived class chain for editor matching, a component that refuses to be
// freed, and the form classes of an ancestor and a descendant form.
#pragma once

#include "platform/data/DataSet.h"
#include "platform/designer/DataModule.h"
#include "platform/designer/DesignEditors.h"
#include "platform/designer/DesignRegistry.h"
#include "platform/designer/DesignSession.h"
#include "platform/forms/ExtCtrls.h"
#include "platform/forms/Forms.h"
#include "platform/forms/StdCtrls.h"
#include "platform/forms/UiServices.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Persistent.h"

#include "tests/platform/forms/StdControlsSupport.h"

#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QString& Text, std::ostream* Out) {
  *Out << '"' << Text.toStdString() << '"';
}

namespace designertest {

using platform::TComponent;
using platform::TComponentRef;
using platform::TFormDesigner;
using platform::TPublisher;

// Uses a data source; names a handler for OnChange.
class TDataUser : public TComponent {
  RYX_CLASS(TDataUser, TComponent)
public:
  explicit TDataUser(TComponent*) {}
  TComponentRef<platform::TDataSource> FSource;
  TComponentRef<TComponent> FAny;
  platform::TColor FColor = platform::clWindow;
  int FCount = 0;
  platform::TNotifyEvent FOnChange;
  static void Publish(TPublisher<TDataUser>& p) {
    p.Property("Source", &TDataUser::FSource);
    p.Property("Other", &TDataUser::FAny);
    p.Property("Color", &TDataUser::FColor)
        .Default(platform::clWindow)
        .Idents(platform::ColorIdents());
    p.Property("Count", &TDataUser::FCount).Default(0);
    p.Event("OnChange", &TDataUser::FOnChange);
  }
};

class TDataUserPlus : public TDataUser {
  RYX_CLASS(TDataUserPlus, TDataUser)
public:
  explicit TDataUserPlus(TComponent* owner) : TDataUser(owner) {}
};

class TDataUserMost : public TDataUserPlus {
  RYX_CLASS(TDataUserMost, TDataUserPlus)
public:
  explicit TDataUserMost(TComponent* owner) : TDataUserPlus(owner) {}
};

// Refuses Free while Stubborn is set.
class TStubborn : public TComponent {
  RYX_CLASS(TStubborn, TComponent)
public:
  explicit TStubborn(TComponent*) {}
  bool Stubborn = true;

protected:
  void BeforeDestruction() override {
    if (Stubborn) throw platform::Exception(QStringLiteral("Stubborn cannot be deleted"));
  }
};

// A control that keeps the mouse at design time (as a splitter would): it answers the designer's
// hit test and counts the clicks it gets.
class THandleMouse : public platform::TPanel {
  RYX_CLASS(THandleMouse, platform::TPanel)
public:
  explicit THandleMouse(TComponent* owner) : platform::TPanel(owner) {}
  int Clicks = 0;

private:
  static void Messages(platform::TMessageMap<THandleMouse>& m) {
    m.On(platform::CM_DESIGNHITTEST, &THandleMouse::CMDesignHitTest);
    m.On(platform::WM_LBUTTONDOWN, &THandleMouse::WMLButtonDown);
  }
  void CMDesignHitTest(platform::TMessage& msg) { msg.Result = 1; }
  void WMLButtonDown(platform::TMessage&) { ++Clicks; }
};

class TBaseForm : public platform::TForm {
  RYX_CLASS(TBaseForm, platform::TForm)
public:
  explicit TBaseForm(TComponent* owner) : platform::TForm(owner) {}
};

class TDerivedForm : public TBaseForm {
  RYX_CLASS(TDerivedForm, TBaseForm)
public:
  explicit TDerivedForm(TComponent* owner) : TBaseForm(owner) {}
};

// Property editors that only show which one was chosen.
#define DESIGNERTEST_EDITOR(Name)                                                                  \
  class Name : public platform::TPropertyEditor {                                                  \
    RYX_CLASS(Name, platform::TPropertyEditor)                                                     \
  };
DESIGNERTEST_EDITOR(TEditorA)
DESIGNERTEST_EDITOR(TEditorB)
DESIGNERTEST_EDITOR(TEditorC)
DESIGNERTEST_EDITOR(TEditorD)
DESIGNERTEST_EDITOR(TEditorE)
#undef DESIGNERTEST_EDITOR

// A component editor with two verbs that records what ran.
class TUserEditor : public platform::TComponentEditor {
  RYX_CLASS(TUserEditor, platform::TComponentEditor)
public:
  static inline QStringList Log;
  void Create(TComponent* AComponent, platform::IDesigner* ADesigner) override {
    inherited::Create(AComponent, ADesigner);
    Log << QStringLiteral("Create ") + AComponent->Name();
  }
  void Edit() override { Log << QStringLiteral("Edit ") + Component()->Name(); }
  int GetVerbCount() override { return 2; }
  QString GetVerb(int Index) override {
    return Index == 0 ? QStringLiteral("First") : QStringLiteral("Second");
  }
  void ExecuteVerb(int Index) override { Log << QStringLiteral("Verb %1").arg(Index); }
};

class TPlusEditor : public TUserEditor {
  RYX_CLASS(TPlusEditor, TUserEditor)
};

inline void RegisterTestClasses() {
  platform::RegisterFormsClasses();
  platform::RegisterDataModuleClass();
  platform::RegisterClasses({TDataUser::StaticClass(), TDataUserPlus::StaticClass(),
                             TDataUserMost::StaticClass(), TStubborn::StaticClass(),
                             THandleMouse::StaticClass(), TBaseForm::StaticClass(),
                             TDerivedForm::StaticClass(), platform::TDataSource::StaticClass()});
}

// A design session with scripted answers: every question must be scripted and asked.
struct TSessionFixture : ::testing::Test {
  platform::TScriptedUi Ui;
  platform::TScriptedUiServices* Script = Ui.Ui;
  std::unique_ptr<platform::TDesignSession> Session;
  TFormDesigner* Module = nullptr;
  TFormDesigner* Form = nullptr;

  void SetUp() override {
    RegisterTestClasses();
    platform::DesignRegistry().Clear();
    Session = std::make_unique<platform::TDesignSession>();
  }
  void TearDown() override {
    Session.reset();
    EXPECT_TRUE(Script->Failures().isEmpty()) << Script->Failures().join('\n').toStdString();
    EXPECT_EQ(Script->Pending(), 0);
  }
};

} // namespace designertest
