// The "Standard" package of the designer program.
#include "apps/ryxdesign/StdReg.h"

#include "platform/data/DataSet.h"
#include "platform/data/MemDataSet.h"
#include "platform/designer/DataModule.h"
#include "platform/designer/DesignRegistry.h"
#include "platform/forms/Buttons.h"
#include "platform/forms/Edits.h"
#include "platform/forms/ExtCtrls.h"
#include "platform/forms/ListCtrls.h"
#include "platform/forms/StdCtrls.h"

namespace ryxdesign {

using namespace platform;

void RegisterStandardPackage() {
  DesignRegistry().RegisterPackage(QStringLiteral("Standard"), [] {
    RegisterFormsClasses();
    RegisterDataModuleClass();
    RegisterComponents(QStringLiteral("Standard"),
                       {TLabel::StaticClass(), TEdit::StaticClass(), TMemo::StaticClass(),
                        TButton::StaticClass(), TCheckBox::StaticClass(),
                        TRadioButton::StaticClass(), TListBox::StaticClass(),
                        TComboBox::StaticClass(), TGroupBox::StaticClass(), TPanel::StaticClass(),
                        TPaintBox::StaticClass()});
    RegisterComponents(QStringLiteral("Data Access"),
                       {TDataSource::StaticClass(), TMemDataSet::StaticClass()});
  });
}

} // namespace ryxdesign
