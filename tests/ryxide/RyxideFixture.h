// The fixture of the design-time package's tests: the package loaded into an empty design
// registry, a form being designed with a report dropped on it (400 x 200 px, its page and main
// bands made), and UI questions scripted.
#pragma once

#include "platform/designer/DesignRegistry.h"
#include "platform/designer/DesignSession.h"
#include "platform/forms/Forms.h"
#include "platform/forms/ScriptedUiServices.h"
#include "platform/rtl/Application.h"
#include "platform/rtl/Exceptions.h"
#include "ryxcore/report/JexRep.h"
#include "ryxide/JEXREG.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

inline void PrintTo(const QString& Text, std::ostream* Out) {
  *Out << '"' << Text.toStdString() << '"';
}

namespace ryxidetest {

struct TReportFormFixture : ::testing::Test {
  void SetUp() override {
    platform::DesignRegistry().Clear();
    ryx::RegisterRyxidePackage();
    platform::DesignRegistry().LoadPackages();
    platform::RegisterFormsClasses();
    auto services = std::make_unique<platform::TScriptedUiServices>();
    Script = services.get();
    Previous = platform::SetUiServices(std::move(services));
    Session = std::make_unique<platform::TDesignSession>();
    Form = Session->NewModule(platform::TForm::StaticClass());
    Root = Form->GetRoot();
    Report = static_cast<ryx::TJexReport*>(
        Form->CreateComponent(ryx::TJexReport::StaticClass(), nullptr, 10, 10, 400, 200));
    // The page and its main bands come from posted messages, delivered by the event loop.
    ASSERT_TRUE(looptest::RunEventLoopUntil([this] {
      return Report->Page() && Report->Page()->Detail() != nullptr;
    })) << "the dropped report got no page or no bands";
    Page = Report->Page();
  }
  void TearDown() override {
    Session.reset();
    EXPECT_TRUE(Script->Failures().isEmpty()) << Script->Failures().join('\n').toStdString();
    EXPECT_EQ(Script->Pending(), 0);
    platform::SetUiServices(std::move(Previous));
  }
  // The message of the exception that Code raises; "(accepted)" when it raises none.
  static QString Refusal(const std::function<void()>& Code) {
    try {
      Code();
    } catch (const platform::Exception& e) {
      return e.Message();
    }
    return QStringLiteral("(accepted)");
  }

  platform::TScriptedUiServices* Script = nullptr;
  std::unique_ptr<platform::IUiServices> Previous;
  std::unique_ptr<platform::TDesignSession> Session;
  platform::TFormDesigner* Form = nullptr;
  platform::TComponent* Root = nullptr;
  ryx::TJexReport* Report = nullptr;
  ryx::TJexPage* Page = nullptr;
};

} // namespace ryxidetest
