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

#include <QPainter>

namespace ryxdesign {

using namespace platform;

namespace {

// The package's palette pictures: a framed tile with the first letters of the class name
// (24 x 24 pixels), registered under the class name in capitals.
void RegisterPicture(TClass Class) {
  QImage image(24, 24, QImage::Format_ARGB32);
  image.fill(QColor(0xF0, 0xF0, 0xF0));
  QPainter painter(&image);
  painter.setPen(QColor(0x40, 0x40, 0x80));
  painter.drawRect(1, 1, 21, 21);
  QFont font = painter.font();
  font.setPixelSize(9);
  font.setBold(true);
  painter.setFont(font);
  painter.drawText(QRect(1, 1, 22, 22), Qt::AlignCenter, Class->ClassName().mid(1, 3));
  DesignRegistry().RegisterBitmap(Class->ClassName().toUpper(), image);
}

} // namespace

void RegisterStandardPackage() {
  DesignRegistry().RegisterPackage(QStringLiteral("Standard"), [] {
    RegisterFormsClasses();
    RegisterDataModuleClass();
    const std::initializer_list<TClass> standard = {
        TLabel::StaticClass(),   TEdit::StaticClass(),     TMemo::StaticClass(),
        TButton::StaticClass(),  TCheckBox::StaticClass(), TRadioButton::StaticClass(),
        TListBox::StaticClass(), TComboBox::StaticClass(), TGroupBox::StaticClass(),
        TPanel::StaticClass(),   TPaintBox::StaticClass()};
    const std::initializer_list<TClass> data = {TDataSource::StaticClass(),
                                                TMemDataSet::StaticClass()};
    RegisterComponents(QStringLiteral("Standard"), standard);
    RegisterComponents(QStringLiteral("Data Access"), data);
    for (auto list : {standard, data})
      for (TClass c : list)
        RegisterPicture(c);
  });
}

} // namespace ryxdesign
