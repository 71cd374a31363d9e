// The "Standard" package of the designer program.
#include "apps/ryxdesign/StdReg.h"

#include "apps/ryxdesign/DataEditors.h"
#include "apps/ryxdesign/PictureEditor.h"

#include "platform/data/DataSet.h"
#include "platform/data/MemDataSet.h"
#include "platform/data/SqlDataSet.h"
#include "platform/designer/DataModule.h"
#include "platform/designer/DesignRegistry.h"
#include "platform/forms/Buttons.h"
#include "platform/forms/Edits.h"
#include "platform/forms/ExtCtrls.h"
#include "platform/forms/ListCtrls.h"
#include "platform/forms/StdCtrls.h"

#include <QPainter>
#include <QPainterPath>
#include <functional>
#include <utility>
#include <vector>

namespace ryxdesign {

using namespace platform;

namespace {

// Palette pictures are 24 x 24 pixels, drawn here in the colours of a control on a dialog.
constexpr int PictureSize = 24;
// Face is the background every palette image is filled with first; the group box also uses it to
// cut a gap in its frame. The other colours are shared by several pictures.
const QColor Face(0xF0, 0xF0, 0xF0);
const QColor Shadow(0x80, 0x80, 0x80);
const QColor Ink(0x20, 0x20, 0x20);
const QColor Field(0xFF, 0xFF, 0xFF);
const QColor Selection(0x33, 0x66, 0xCC);
const QColor Disk(0xD8, 0xA0, 0x30);
const QColor DiskTop(0xF0, 0xC8, 0x60);

using TDrawPicture = std::function<void(QPainter&)>;

// Pixel size rather than point size keeps the text the same size in the 24 x 24 image on any
// screen. The font stays set on the painter for the rest of the picture.
void SetPixelFont(QPainter& P, int Pixels, bool Bold) {
  QFont f = P.font();
  f.setPixelSize(Pixels);
  f.setBold(Bold);
  P.setFont(f);
}

// A white entry field with a sunken frame.
void DrawField(QPainter& P, const QRect& R) {
  // Leaves the pen and brush set, so callers set their own before drawing more.
  P.setPen(Shadow);
  P.setBrush(Field);
  P.drawRect(R);
}

// A database drum (data sets): a cylinder standing on the bottom of the picture.
void DrawDrum(QPainter& P, int Left, int Width) {
  // The side walls run from the middle of the lid (6.5) to the middle of the base ellipse (17.5).
  // The arc from 180° sweeping 180° traces the lower half of the base. The lid is drawn last so it
  // covers the body's top edge.
  constexpr int top = 4, bottom = 20, lid = 5;
  QPainterPath body;
  body.moveTo(Left, top + lid / 2.0);
  body.lineTo(Left, bottom - lid / 2.0);
  body.arcTo(QRectF(Left, bottom - lid, Width, lid), 180, 180);
  body.lineTo(Left + Width, top + lid / 2.0);
  body.closeSubpath();
  P.setPen(Ink);
  P.setBrush(Disk);
  P.drawPath(body);
  P.setBrush(DiskTop);
  P.drawEllipse(QRectF(Left, top, Width, lid));
}

// The picture of each class on the package's palette pages.
const std::vector<std::pair<TClass, TDrawPicture>>& Pictures() {
  // Built once, on first use. Each class appears once: these are the 14 classes registered below,
  // in the same order.
  static const std::vector<std::pair<TClass, TDrawPicture>> pictures = {
      {TLabel::StaticClass(),
       [](QPainter& P) {
         SetPixelFont(P, 18, true);
         P.setPen(Ink);
         P.drawText(QRect(0, 0, PictureSize, PictureSize), Qt::AlignCenter, QStringLiteral("A"));
       }},
      {TEdit::StaticClass(),
       [](QPainter& P) {
         DrawField(P, QRect(1, 6, 21, 11));
         SetPixelFont(P, 8, false);
         P.setPen(Ink);
         P.drawText(QRect(3, 6, 14, 11), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("ab"));
         P.drawLine(16, 8, 16, 15);
       }},
      {TMemo::StaticClass(),
       [](QPainter& P) {
         DrawField(P, QRect(2, 2, 19, 19));
         P.setPen(Ink);
         // Lines at y = 5, 8, 11, 14 and 17; the last one ends early at x = 12.
         for (int y = 5; y <= 17; y += 3)
           P.drawLine(5, y, y == 17 ? 12 : 18, y);
       }},
      {TButton::StaticClass(),
       [](QPainter& P) {
         P.setPen(Shadow);
         P.setBrush(QColor(0xE1, 0xE1, 0xE1));
         P.drawRoundedRect(QRect(1, 5, 21, 13), 2, 2);
         SetPixelFont(P, 8, true);
         P.setPen(Ink);
         P.drawText(QRect(1, 5, 22, 14), Qt::AlignCenter, QStringLiteral("OK"));
       }},
      {TCheckBox::StaticClass(),
       [](QPainter& P) {
         DrawField(P, QRect(4, 4, 15, 15));
         P.setPen(QPen(Ink, 2));
         P.drawPolyline(QPolygon({QPoint(7, 11), QPoint(10, 15), QPoint(16, 7)}));
       }},
      {TRadioButton::StaticClass(),
       [](QPainter& P) {
         // The painter is new for each image, so this hint affects only the rest of this picture.
         P.setRenderHint(QPainter::Antialiasing);
         P.setPen(Shadow);
         P.setBrush(Field);
         P.drawEllipse(QRectF(4, 4, 15, 15));
         P.setPen(Qt::NoPen);
         P.setBrush(Ink);
         P.drawEllipse(QRectF(8.5, 8.5, 6, 6));
       }},
      {TListBox::StaticClass(),
       [](QPainter& P) {
         DrawField(P, QRect(2, 2, 19, 19));
         P.setPen(Qt::NoPen);
         P.setBrush(Selection);
         P.drawRect(3, 8, 18, 5);
         P.setBrush(Ink);
         // The middle line at y = 10 falls inside the selection band (rows 8 to 12) and is drawn
         // over it in Ink.
         for (int y : {4, 10, 16})
           P.drawRect(5, y, 12, 1);
       }},
      {TComboBox::StaticClass(),
       [](QPainter& P) {
         DrawField(P, QRect(1, 6, 21, 11));
         P.setPen(Shadow);
         P.setBrush(QColor(0xE1, 0xE1, 0xE1));
         P.drawRect(14, 7, 7, 9);
         P.setPen(Qt::NoPen);
         P.setBrush(Ink);
         P.drawPolygon(QPolygon({QPoint(15, 10), QPoint(20, 10), QPoint(17, 13)}));
         P.drawRect(4, 11, 8, 1);
       }},
      {TGroupBox::StaticClass(),
       [](QPainter& P) {
         P.setPen(Shadow);
         P.setBrush(Qt::NoBrush);
         P.drawRect(2, 6, 19, 15);
         // Blanks the frame's top edge at y = 6 behind the caption, so the text sits in a gap.
         P.fillRect(QRect(5, 4, 10, 5), Face);
         SetPixelFont(P, 7, true);
         P.setPen(Ink);
         P.drawText(QRect(5, 2, 10, 8), Qt::AlignCenter, QStringLiteral("xy"));
       }},
      {TPanel::StaticClass(),
       [](QPainter& P) {
         // A raised bevel: light edges top and left, shadow edges bottom and right.
         P.setPen(Qt::NoPen);
         P.setBrush(QColor(0xD4, 0xD0, 0xC8));
         P.drawRect(2, 4, 20, 16);
         P.setPen(Field);
         P.drawLine(2, 4, 21, 4);
         P.drawLine(2, 4, 2, 19);
         P.setPen(Shadow);
         P.drawLine(2, 19, 21, 19);
         P.drawLine(21, 4, 21, 19);
       }},
      {TPaintBox::StaticClass(),
       [](QPainter& P) {
         P.setPen(QPen(Shadow, 1, Qt::DotLine));
         P.setBrush(Qt::NoBrush);
         P.drawRect(2, 2, 19, 19);
         P.setRenderHint(QPainter::Antialiasing);
         P.setPen(Qt::NoPen);
         P.setBrush(QColor(0xC0, 0x30, 0x30));
         P.drawEllipse(QRectF(5, 5, 8, 8));
         P.setBrush(QColor(0x30, 0x80, 0x30));
         P.drawRect(11, 11, 7, 7);
       }},
      {TDataSource::StaticClass(),
       [](QPainter& P) {
         DrawDrum(P, 1, 11);
         P.setPen(QPen(Selection, 2));
         P.drawLine(13, 12, 19, 12);
         P.setPen(Qt::NoPen);
         P.setBrush(Selection);
         P.drawPolygon(QPolygon({QPoint(18, 8), QPoint(23, 12), QPoint(18, 16)}));
       }},
      {TMemDataSet::StaticClass(),
       [](QPainter& P) {
         P.setPen(Ink);
         P.setBrush(Field);
         P.drawRect(1, 3, 21, 17);
         // A header row in the selection colour above a 3 x 3 grid of cells.
         P.fillRect(QRect(2, 4, 20, 4), Selection);
         P.setPen(Shadow);
         for (int y : {11, 15})
           P.drawLine(2, y, 21, y);
         for (int x : {8, 15})
           P.drawLine(x, 8, x, 19);
       }},
      {TSqlDataSet::StaticClass(),
       [](QPainter& P) {
         // The wider drum leaves room for the "SQL" text across it.
         DrawDrum(P, 3, 17);
         SetPixelFont(P, 7, true);
         P.setPen(Ink);
         P.drawText(QRect(3, 9, 18, 10), Qt::AlignCenter, QStringLiteral("SQL"));
       }},
  };
  return pictures;
}

} // namespace

// A linear search of Pictures(); a class not listed gives a null image. The image is filled with
// Face first, so pixels a picture leaves untouched are opaque background.
QImage StandardPicture(TClass Class) {
  for (const auto& [cls, draw] : Pictures()) {
    if (cls != Class) continue;
    QImage image(PictureSize, PictureSize, QImage::Format_ARGB32);
    image.fill(Face);
    QPainter painter(&image);
    draw(painter);
    return image;
  }
  return {};
}

void RegisterStandardPackage() {
  DesignRegistry().RegisterPackage(QStringLiteral("Standard"), [] {
    RegisterFormsClasses();
    RegisterDataModuleClass();
    // Every class in these two lists has an entry in Pictures(), and Pictures() has no others.
    const std::initializer_list<TClass> standard = {
        TLabel::StaticClass(),   TEdit::StaticClass(),     TMemo::StaticClass(),
        TButton::StaticClass(),  TCheckBox::StaticClass(), TRadioButton::StaticClass(),
        TListBox::StaticClass(), TComboBox::StaticClass(), TGroupBox::StaticClass(),
        TPanel::StaticClass(),   TPaintBox::StaticClass()};
    const std::initializer_list<TClass> data = {
        TDataSource::StaticClass(), TMemDataSet::StaticClass(), TSqlDataSet::StaticClass()};
    RegisterComponents(QStringLiteral("Standard"), standard);
    RegisterComponents(QStringLiteral("Data Access"), data);
    // Each class's picture is registered under its class name in upper case, for example "TLABEL".
    for (const auto& [cls, draw] : Pictures())
      DesignRegistry().RegisterBitmap(cls->ClassName().toUpper(), StandardPicture(cls));
    // The data components' property editors and the picture editor join the package's
    // registration.
    RegisterDataEditors();
    RegisterPictureEditor();
  });
}

} // namespace ryxdesign
