// A sample form holding every standard control, shown offscreen and saved as a PNG in the
// working directory for a person to look at.
#include "platform/forms/Buttons.h"
#include "platform/forms/Edits.h"
#include "platform/forms/ExtCtrls.h"
#include "platform/forms/Grids.h"
#include "platform/forms/ListCtrls.h"
#include "platform/forms/Menus.h"
#include "platform/forms/StdCtrls.h"
#include "platform/graphics/Graphic.h"
#include "tests/platform/forms/StdControlsSupport.h"

#include <QDir>
#include <QImage>
#include <QWidget>

using namespace platform;

namespace {

TEST_F(TFormTest, ASampleFormWithEveryControlIsSavedAsAPicture) {
  Form->SetBounds(0, 0, 640, 480);
  Form->SetCaption(QStringLiteral("Controls"));
  auto* mainMenu = TComponent::Create<TMainMenu>(Form.get());
  // Three top-level items, each with one "&Open" sub-item, all owned by the form.
  for (const char* caption : {"&File", "&View", "&Help"}) {
    auto* item = TComponent::Create<TMenuItem>(Form.get());
    item->SetCaption(QString::fromLatin1(caption));
    auto* sub = TComponent::Create<TMenuItem>(Form.get());
    sub->SetCaption(QStringLiteral("&Open"));
    item->Add(sub);
    mainMenu->Items()->Add(item);
  }

  auto* label = Make<TLabel>(Form.get(), Bounds(10, 30, 80, 17));
  label->SetCaption(QStringLiteral("&Name:"));
  auto* edit = Make<TEdit>(Form.get(), Bounds(90, 28, 150, 21));
  edit->SetText(QStringLiteral("Quarterly report"));
  auto* mask = Make<TMaskEdit>(Form.get(), Bounds(250, 28, 100, 21));
  mask->SetEditMask(QStringLiteral("00/00/0000;1;_"));
  mask->SetText(QStringLiteral("12/03"));
  auto* combo = Make<TComboBox>(Form.get(), Bounds(360, 28, 120, 21));
  combo->Items()->SetCommaText(QStringLiteral("Printer,Preview,File"));
  // Index 1 selects "Preview", matching the radio button checked below.
  combo->SetItemIndex(1);

  auto* group = Make<TGroupBox>(Form.get(), Bounds(10, 60, 230, 110));
  group->SetCaption(QStringLiteral("Destination"));
  const char* radios[] = {"Printer", "Preview", "File"};
  // Radio buttons stacked 22 pixels apart; only the second, "Preview", is checked.
  for (int i = 0; i < 3; ++i) {
    auto* radio = Make<TRadioButton>(group, Bounds(10, 20 + i * 22, 100, 17));
    radio->SetCaption(QString::fromLatin1(radios[i]));
    radio->SetChecked(i == 1);
  }
  auto* check = Make<TCheckBox>(group, Bounds(120, 20, 100, 17));
  check->SetCaption(QStringLiteral("Collate"));
  check->SetChecked(true);
  auto* gray = Make<TCheckBox>(group, Bounds(120, 42, 100, 17));
  gray->SetCaption(QStringLiteral("Duplex"));
  gray->SetAllowGrayed(true);
  gray->SetState(cbGrayed);

  auto* list = Make<TListBox>(Form.get(), Bounds(250, 60, 110, 110));
  list->Items()->SetCommaText(QStringLiteral("Header,Detail,Footer,Summary,Group"));
  list->SetItemIndex(1);
  auto* drawn = Make<TListBox>(Form.get(), Bounds(370, 60, 110, 110));
  // Every row of an owner-drawn fixed list is 20 pixels high and is painted by OnDrawItem.
  drawn->SetStyle(lbOwnerDrawFixed);
  drawn->SetItemHeight(20);
  drawn->Items()->SetCommaText(QStringLiteral("Red,Green,Blue"));
  const TColor colours[] = {clRed, clGreen, clBlue};
  // The lambda captures drawn and colours by reference, which holds only while the test runs; the
  // form is shown and grabbed inside it. The index selects one of the three colours, one per item.
  drawn->OnDrawItem = [&](TWinControl*, int index, TRect r, TOwnerDrawState) {
    TCanvas& c = *drawn->Canvas();
    // Clears the row with the current brush first, so the row's selection state decides its
    // background.
    c.FillRect(r);
    c.Brush()->SetColor(colours[index]);
    // A swatch inset 2 pixels from the left and 3 from top and bottom, 14 pixels wide, with the
    // text starting at 20.
    c.FillRect(Rect(r.Left + 2, r.Top + 3, r.Left + 16, r.Bottom - 3));
    // A clear brush stops TextOut from painting a background box over the row.
    c.Brush()->SetStyle(bsClear);
    c.TextOut(r.Left + 20, r.Top + 3, drawn->Items()->Get(index));
  };

  auto* memo = Make<TMemo>(Form.get(), Bounds(490, 28, 140, 142));
  memo->Lines()->SetText(QStringLiteral("A memo\nwith three\nlines"));

  auto* grid = Make<TStringGrid>(Form.get(), Bounds(10, 180, 350, 130));
  grid->SetDefaultColWidth(80);
  // Row 0 and column 0 hold headers; other cells show row times column, so row 3, column 4 reads
  // 12.
  for (int c = 1; c < 5; ++c)
    grid->SetCells(c, 0, QStringLiteral("Col %1").arg(c));
  for (int r = 1; r < 5; ++r) {
    grid->SetCells(0, r, QStringLiteral("Row %1").arg(r));
    for (int c = 1; c < 5; ++c)
      grid->SetCells(c, r, QString::number(r * c));
  }

  auto* panel = Make<TPanel>(Form.get(), Bounds(370, 180, 260, 130));
  panel->SetCaption(QStringLiteral("Panel"));
  // A 16 x 16 white glyph with a green plus: each bar is 12 pixels long (2 to 13) and 4 thick (6
  // to 9), drawn once in each orientation.
  QImage glyphImage(16, 16, QImage::Format_RGB32);
  glyphImage.fill(Qt::white);
  for (int i = 2; i < 14; ++i)
    for (int j = 6; j < 10; ++j) {
      glyphImage.setPixelColor(i, j, Qt::darkGreen);
      glyphImage.setPixelColor(j, i, Qt::darkGreen);
    }
  TBitmap glyph;
  glyph.SetImage(glyphImage);
  // Three speed buttons 26 pixels apart in group 1, with only the first down.
  for (int i = 0; i < 3; ++i) {
    auto* speed = Make<TSpeedButton>(panel, Bounds(8 + i * 26, 8, 24, 24));
    speed->SetGlyph(&glyph);
    speed->SetGroupIndex(1);
    speed->SetDown(i == 0);
  }
  auto* flat = Make<TSpeedButton>(panel, Bounds(90, 8, 70, 24));
  flat->SetCaption(QStringLiteral("Flat"));
  flat->SetFlat(true);
  auto* button = Make<TButton>(panel, Bounds(170, 95, 80, 25));
  button->SetCaption(QStringLiteral("OK"));
  button->SetDefault(true);
  auto* box = Make<TPaintBox>(Form.get(), Bounds(10, 320, 620, 40));
  box->OnPaint = [&](TObject*) {
    TCanvas& c = *box->Canvas();
    c.Brush()->SetColor(clSkyBlue);
    // Fills the box's whole client area before writing the text over it.
    c.FillRect(Rect(0, 0, box->Width(), box->Height()));
    c.Brush()->SetStyle(bsClear);
    c.TextOut(8, 12, QStringLiteral("A paint box"));
  };

  Form->Show();
  // grab renders the shown form into a pixmap, so no visible screen is needed.
  const QImage image = Form->Handle()->grab().toImage();
  ASSERT_FALSE(image.isNull());
  EXPECT_GE(image.width(), 600);
  // The picture goes to the current working directory for a person to inspect.
  const QString file = QDir::current().filePath(QStringLiteral("StdControlsSample.png"));
  EXPECT_TRUE(image.save(file));
  // The list box's selected row shows the highlight colour somewhere in its area.
  bool highlighted = false;
  // Scans down a column 10 pixels inside the list's left edge, comparing each pixel with the one
  // at y 2; the first difference ends the loop and counts as the highlight.
  const QPoint listAt(list->Left() + 10, list->Top());
  for (int y = 0; y < list->Height() && !highlighted; ++y)
    highlighted =
        image.pixelColor(listAt + QPoint(0, y)) != image.pixelColor(listAt + QPoint(0, 2));
  EXPECT_TRUE(highlighted);
}

} // namespace
