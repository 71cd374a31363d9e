// The fixture of the package's tests in the designer program's window, offscreen: the standard
// components and the package registered, a shown designer window, UI questions scripted, and
// the gestures the tests use (a click on the form surface, a component dropped from the palette,
// a screenshot next to the test program).
#pragma once

#include "apps/ryxdesign/DesignSurface.h"
#include "apps/ryxdesign/DesignerWindow.h"
#include "apps/ryxdesign/StdReg.h"

#include "platform/designer/DesignRegistry.h"
#include "platform/forms/ScriptedUiServices.h"
#include "platform/rtl/Application.h"
#include "ryxide/JEXREG.h"

#include <QCoreApplication>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>

namespace ryxidetest {

struct TDesignerWindowFixture : ::testing::Test {
  static void SetUpTestSuite() {
    platform::DesignRegistry().Clear();
    ryxdesign::RegisterStandardPackage();
    ryx::RegisterRyxidePackage();
    platform::DesignRegistry().LoadPackages();
  }
  void SetUp() override {
    auto services = std::make_unique<platform::TScriptedUiServices>();
    Script = services.get();
    Previous = platform::SetUiServices(std::move(services));
    Window = std::make_unique<ryxdesign::TDesignerWindow>();
    Window->resize(WindowSize);
    Window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
  }
  void TearDown() override {
    for (int i = 0; i < Window->Session().ModuleCount(); ++i)
      Window->Session().Modules(i)->SetModified(false);
    Window.reset();
    EXPECT_TRUE(Script->Failures().isEmpty()) << Script->Failures().join('\n').toStdString();
    EXPECT_EQ(Script->Pending(), 0);
    platform::SetUiServices(std::move(Previous));
  }

  platform::TFormDesigner* Designer() const { return Window->CurrentDesigner(); }
  template <class T = platform::TComponent> T* Find(const QString& Name) const {
    return dynamic_cast<T*>(Designer()->GetRoot()->FindComponent(Name));
  }
  // A point of the form's client area (px) on the surface.
  QPoint At(int X, int Y) const {
    return Window->CurrentSurface()->SurfacePoint(platform::TPoint{X, Y});
  }
  // A press and release of Button at (X, Y) of the form, and the messages it posted.
  void Click(int X, int Y, Qt::MouseButton Button = Qt::LeftButton) {
    QTest::mouseClick(Window->CurrentSurface(), Button, {}, At(X, Y));
    platform::Application()->ProcessMessages();
  }
  // Drops a component of the palette's class at (X, Y) of the form: the new component, its
  // first messages handled (a report's page, then the page's main bands).
  void DropFromPalette(const QString& ClassName, int X, int Y) {
    QToolButton* button = Window->PaletteButton(ClassName);
    ASSERT_NE(button, nullptr) << ClassName.toStdString();
    QTest::mouseClick(button, Qt::LeftButton);
    Click(X, Y);
    platform::Application()->ProcessMessages();
  }
  // A picture of Widget next to the test program.
  static void Screenshot(QWidget* Widget, const QString& Name) {
    QCoreApplication::processEvents();
    const QString file = QCoreApplication::applicationDirPath() + QLatin1Char('/') + Name;
    EXPECT_TRUE(Widget->grab().save(file)) << file.toStdString();
  }

  QSize WindowSize{1000, 700};
  platform::TScriptedUiServices* Script = nullptr;
  std::unique_ptr<platform::IUiServices> Previous;
  std::unique_ptr<ryxdesign::TDesignerWindow> Window;
};

} // namespace ryxidetest
