// Small component classes for the form-file tests and the form-reader fuzz target: a form with
// handler methods, controls with parents, children, a font sub-object, a string list, a
// collection, references and values of their own (DefineProperties), and a non-visual source.
// Every instance is counted, so a test can tell that a failed read left nothing behind.
#pragma once

#include "platform/rtl/Component.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/Lists.h"
#include "platform/rtl/Streams.h"

#include <QByteArray>
#include <QStringList>
#include <algorithm>
#include <memory>
#include <vector>

#include <ostream>

// Shows QStrings as text in test failure messages.
inline void PrintTo(const QString& s, std::ostream* os) {
  *os << '"' << s.toStdString() << '"';
}

namespace filertest {

RYX_ENUM(TTestAlign, taNone, taTop, taBottom, taClient)
RYX_ENUM(TTestFontStyle, tfsBold, tfsItalic, tfsUnderline)
using TTestFontStyles = platform::TSet<TTestFontStyle>;

// Live test components and the names of components whose Loaded ran, in order.
inline int& LiveComponents() {
  static int count = 0;
  return count;
}
inline QStringList& LoadedLog() {
  static QStringList log;
  return log;
}

// Counts itself and logs Loaded.
class TCounted : public platform::TComponent {
  RYX_CLASS(TCounted, platform::TComponent)
public:
  TCounted() { ++LiveComponents(); }
  ~TCounted() override { --LiveComponents(); }
  // The component's state when Loaded ran.
  platform::TComponentState StateAtLoaded;

  void Loaded() override {
    StateAtLoaded = ComponentState();
    LoadedLog() << Name();
    inherited::Loaded();
  }
};

// A non-visual component other components refer to.
class TTestSource : public TCounted {
  RYX_CLASS(TTestSource, TCounted)
public:
  int FValue = 0;

  static void Publish(platform::TPublisher<TTestSource>& p) {
    p.Property("Value", &TTestSource::FValue); // no default: always written
  }
};

class TTestFont : public platform::TPersistent {
  RYX_CLASS(TTestFont, platform::TPersistent)
public:
  QString FName = QStringLiteral("Arial");
  int FSize = 8;
  TTestFontStyles FStyle;

  static void Publish(platform::TPublisher<TTestFont>& p) {
    p.Property("Name", &TTestFont::FName).Default(QStringLiteral("Arial"));
    p.Property("Size", &TTestFont::FSize).Default(8);
    p.Property("Style", &TTestFont::FStyle).Default(TTestFontStyles{});
  }
};

class TTestColumn : public platform::TCollectionItem {
  RYX_CLASS(TTestColumn, platform::TCollectionItem)
public:
  int FWidth = 50;
  QString FTitle;
  platform::TComponentRef<TTestSource> FSource;

  static void Publish(platform::TPublisher<TTestColumn>& p) {
    p.Property("Width", &TTestColumn::FWidth).Default(50);
    p.Property("Title", &TTestColumn::FTitle);
    p.Property("Source", &TTestColumn::FSource);
  }
};

// A control: it has a parent and children (controls whose parent it is).
class TTestControl : public TCounted {
  RYX_CLASS(TTestControl, TCounted)
public:
  TTestControl()
      : FFont(std::make_unique<TTestFont>()), FLines(std::make_unique<platform::TStringList>()),
        FColumns(std::make_unique<platform::TCollection>(TTestColumn::StaticClass(), this)) {}
  ~TTestControl() override {
    SetParentControl(nullptr);
    for (TTestControl* c : FControls)
      c->FParentControl = nullptr;
  }

  int FLeft = 0;
  QString FCaption;
  TTestAlign FAlign = taNone;
  bool FVisible = true;
  double FRatio = 0;
  std::int64_t FBig = 0;
  std::uint64_t FHuge = 0;
  QChar FInitial = QLatin1Char('A');
  std::unique_ptr<TTestFont> FFont;
  std::unique_ptr<platform::TStringList> FLines;
  std::unique_ptr<platform::TCollection> FColumns;
  platform::TComponentRef<TTestSource> FSource;
  platform::TNotifyEvent FOnClick;

  // Values of its own.
  int FExtra = 0;
  double FScale = 0;
  QString FMode;
  QString FNote;
  bool FFlag = false;
  std::vector<int> FPoints;
  QByteArray FBlob;
  int FOldValuesRead = 0;

  TTestControl* ParentControl() const { return FParentControl; }
  const std::vector<TTestControl*>& Controls() const { return FControls; }
  TTestColumn* Column(int i) const { return FColumns->ItemsAs<TTestColumn>(i); }

  void SetParentControl(TTestControl* parent) {
    if (FParentControl) std::erase(FParentControl->FControls, this);
    FParentControl = parent;
    if (parent) parent->FControls.push_back(this);
  }

  bool HasParent() const override { return true; }
  platform::TComponent* GetParentComponent() const override { return FParentControl; }
  void SetParentComponent(platform::TComponent* parent) override {
    SetParentControl(dynamic_cast<TTestControl*>(parent));
  }
  void GetChildren(const std::function<void(platform::TComponent*)>& proc,
                   platform::TComponent* root) override {
    for (TTestControl* c : FControls)
      if (c->Owner() == root) proc(c);
  }

  void DefineProperties(platform::TFiler& filer) override {
    inherited::DefineProperties(filer);
    using platform::TReader;
    using platform::TWriter;
    const auto* ancestor = dynamic_cast<const TTestControl*>(filer.Ancestor());
    filer.DefineProperty(
        "Extra", [this](TReader& r) { FExtra = r.ReadInteger(); },
        [this](TWriter& w) { w.WriteInteger(FExtra); },
        ancestor ? FExtra != ancestor->FExtra : FExtra != 0);
    filer.DefineProperty(
        "Scale", [this](TReader& r) { FScale = r.ReadFloat(); },
        [this](TWriter& w) { w.WriteFloat(FScale); }, FScale != 0);
    filer.DefineProperty(
        "Mode", [this](TReader& r) { FMode = r.ReadIdent(); },
        [this](TWriter& w) { w.WriteIdent(FMode); }, !FMode.isEmpty());
    filer.DefineProperty(
        "Note", [this](TReader& r) { FNote = r.ReadString(); },
        [this](TWriter& w) { w.WriteString(FNote); }, !FNote.isEmpty());
    filer.DefineProperty(
        "Flag", [this](TReader& r) { FFlag = r.ReadBoolean(); },
        [this](TWriter& w) { w.WriteBoolean(FFlag); }, FFlag);
    filer.DefineProperty(
        "Points",
        [this](TReader& r) {
          FPoints.clear();
          r.ReadListBegin();
          while (!r.EndOfList())
            FPoints.push_back(r.ReadInteger());
          r.ReadListEnd();
        },
        [this](TWriter& w) {
          w.WriteListBegin();
          for (int p : FPoints)
            w.WriteInteger(p);
          w.WriteListEnd();
        },
        !FPoints.empty());
    filer.DefineBinaryProperty(
        "Blob",
        [this](platform::TStream& s) {
          FBlob.resize(qsizetype(s.Size()));
          s.ReadBuffer(FBlob.data(), FBlob.size());
        },
        [this](platform::TStream& s) { s.WriteBuffer(FBlob.constData(), FBlob.size()); },
        !FBlob.isEmpty());
    // A value of older forms: read and dropped, never written.
    filer.DefineProperty(
        "OldValue",
        [this](TReader& r) {
          r.ReadInteger();
          ++FOldValuesRead;
        },
        nullptr, false);
  }

  static void Publish(platform::TPublisher<TTestControl>& p) {
    p.Property("Left", &TTestControl::FLeft).Default(0);
    p.Property("Caption", &TTestControl::FCaption);
    p.Property("Align", &TTestControl::FAlign).Default(taNone);
    p.Property("Visible", &TTestControl::FVisible).Default(true);
    p.Property("Ratio", &TTestControl::FRatio);
    p.Property("Big", &TTestControl::FBig);
    p.Property("Huge", &TTestControl::FHuge);
    p.Property("Initial", &TTestControl::FInitial).Default(QChar(u'A'));
    p.Property("Font", &TTestControl::FFont);
    p.Property("Lines", &TTestControl::FLines);
    p.Property("Columns", &TTestControl::FColumns);
    p.Property("Source", &TTestControl::FSource);
    p.Event("OnClick", &TTestControl::FOnClick);
  }

private:
  TTestControl* FParentControl = nullptr;
  std::vector<TTestControl*> FControls;
};

// A form: the root, with handler methods that its controls' events bind to. Its children are its
// non-visual components, then the controls it parents.
class TTestForm : public TTestControl {
  RYX_CLASS(TTestForm, TTestControl)
public:
  QStringList Clicks;

  bool HasParent() const override { return false; }
  void GetChildren(const std::function<void(platform::TComponent*)>& proc,
                   platform::TComponent* root) override {
    platform::TComponent::GetChildren(proc, root);
    TTestControl::GetChildren(proc, root);
  }

  void ButtonClick(platform::TObject* sender) {
    Clicks << static_cast<platform::TComponent*>(sender)->Name();
  }
  void Resized(int) {}

  static void Methods(platform::TMethodTable<TTestForm>& m) {
    m.Method("ButtonClick", &TTestForm::ButtonClick);
    m.Method("Resized", &TTestForm::Resized);
  }
};

// A form class that inherits another form's design.
class TTestForm2 : public TTestForm {
  RYX_CLASS(TTestForm2, TTestForm)
};

// A data module: a root holding sources that forms refer to as Module.Name.
class TTestModule : public TCounted {
  RYX_CLASS(TTestModule, TCounted)
};

inline void RegisterTestClasses() {
  platform::RegisterClasses({TTestSource::StaticClass(), TTestControl::StaticClass(),
                             TTestForm::StaticClass(), TTestForm2::StaticClass(),
                             TTestModule::StaticClass()});
}

} // namespace filertest
