// The picture property editor and its Picture Editor dialog.
#include "apps/ryxdesign/PictureEditor.h"

#include "platform/designer/DesignRegistry.h"
#include "platform/forms/ExtCtrls.h"
#include "platform/forms/Forms.h"
#include "platform/forms/StdCtrls.h"
#include "platform/forms/UiServices.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Picture.h"
#include "platform/rtl/Exceptions.h"

#include <algorithm>
#include <cmath>

namespace ryxdesign {

using namespace platform;

// Pairs of a description and its semicolon-separated patterns, all joined by '|'. The first pair
// offers every picture kind at once and the last one any file.
const QString PictureFileFilter = QStringLiteral(
    "All pictures (*.bmp;*.dib;*.png;*.jpg;*.jpeg;*.gif;*.ico;*.emf;*.wmf)|"
    "*.bmp;*.dib;*.png;*.jpg;*.jpeg;*.gif;*.ico;*.emf;*.wmf|"
    "Bitmaps (*.bmp;*.dib)|*.bmp;*.dib|PNG images (*.png)|*.png|JPEG images (*.jpg;*.jpeg)|"
    "*.jpg;*.jpeg|GIF images (*.gif)|*.gif|Icons (*.ico)|*.ico|Metafiles (*.emf;*.wmf)|"
    "*.emf;*.wmf|All files (*)|*");

namespace {

// The dialog's layout (pixels): its client size, the margin, the picture's frame, and the
// buttons' size.
constexpr int DialogWidth = 360, DialogHeight = 310, Margin = 8;
constexpr int FrameHeight = 240;
constexpr int ButtonWidth = 75, ButtonHeight = 25;

// Gives "None" when there is no graphic or it is empty. Otherwise it gives the picture's size and
// the graphic's class name, as in "32 x 16 pixels (TBitmap)".
QString Describe(const TPicture& Picture) {
  const TGraphic* g = Picture.Graphic();
  if (!g || g->Empty()) return QStringLiteral("None");
  return QStringLiteral("%1 x %2 pixels (%3)")
      .arg(Picture.Width())
      .arg(Picture.Height())
      .arg(g->ClassName());
}

// Where a picture of Width x Height is drawn in Area: scaled down to fit, keeping its shape,
// never enlarged, centred.
TRect FitRect(const TRect& Area, int Width, int Height) {
  // Width and Height must be positive, since they are divisors; OnPaint checks this before
  // calling. Example: an area of 344 x 240 and a picture of 688 x 120 give a scale of min(1, 0.5,
  // 2) = 0.5, so the result is 344 x 60 at top offset (240 - 60) / 2 = 90. A 100 x 50 picture
  // keeps scale 1 and is only centred.
  const int areaW = Area.Right - Area.Left, areaH = Area.Bottom - Area.Top;
  const double scale = std::min({1.0, double(areaW) / Width, double(areaH) / Height});
  // The floor of 1 keeps very thin pictures visible: 1000 x 1 in that area scales by 0.344, which
  // rounds to 0 rows, so it is drawn 1 pixel high.
  const int w = std::max(1, int(std::lround(Width * scale)));
  const int h = std::max(1, int(std::lround(Height * scale)));
  const int left = Area.Left + (areaW - w) / 2, top = Area.Top + (areaH - h) / 2;
  return Rect(left, top, left + w, top + h);
}

// The button is owned by Form and so freed with it. Every button has the same size; only its place
// differs.
TButton* MakeButton(TForm* Form, const QString& Name, const QString& Caption, int Left, int Top) {
  auto* b = TComponent::Create<TButton>(Form);
  b->SetName(Name);
  b->SetParent(Form);
  b->SetCaption(Caption);
  b->SetBounds(Left, Top, ButtonWidth, ButtonHeight);
  return b;
}

} // namespace

// All editing happens on work, and Picture changes only after OK. work is declared before form, so
// it outlives the form whose handlers capture it by reference. Every control is owned by the form
// and freed with it when the function returns.
bool EditPictureDialog(TPicture& Picture) {
  TPicture work;
  work.Assign(&Picture);
  TComponentPtr<TForm> form(TComponent::Create<TForm>(nullptr));
  form->SetName(QStringLiteral("PictureEditor"));
  form->SetCaption(QStringLiteral("Picture Editor"));
  form->SetBounds(0, 0, DialogWidth, DialogHeight);
  form->SetPosition(poScreenCenter);
  auto* frame = TComponent::Create<TPanel>(form.get());
  frame->SetName(QStringLiteral("Frame"));
  frame->SetParent(form.get());
  frame->SetCaption(QString());
  frame->SetBevelOuter(bvLowered);
  frame->SetColor(clWindow);
  frame->SetBounds(Margin, Margin, DialogWidth - 2 * Margin, FrameHeight);
  auto* view = TComponent::Create<TPaintBox>(form.get());
  view->SetName(QStringLiteral("PictureView"));
  view->SetParent(frame);
  view->SetAlign(alClient);
  auto* size = TComponent::Create<TLabel>(form.get());
  size->SetName(QStringLiteral("SizeLabel"));
  size->SetParent(form.get());
  size->SetBounds(Margin, Margin + FrameHeight + 6, DialogWidth - 2 * Margin, 16);
  // Refreshes the size text and asks for a repaint. It runs after each change to work and once
  // before the dialog shows.
  auto shown = [&] {
    size->SetCaption(Describe(work));
    view->Invalidate();
  };
  // The background is cleared on every paint, so a cleared or smaller picture leaves no traces.
  // Only a non-empty graphic of positive size is drawn, which keeps FitRect's divisors non-zero.
  view->OnPaint = [&](TObject*) {
    TCanvas* canvas = view->Canvas();
    const TRect area = view->ClientRect();
    canvas->Brush()->SetColor(clWindow);
    canvas->FillRect(area);
    TGraphic* g = work.Graphic();
    if (g && !g->Empty() && g->Width() > 0 && g->Height() > 0)
      canvas->StretchDraw(FitRect(area, g->Width(), g->Height()), g);
  };
  // The bottom row of buttons: 310 - 8 - 25 = 277.
  const int row = DialogHeight - Margin - ButtonHeight;
  TButton* load =
      MakeButton(form.get(), QStringLiteral("LoadButton"), QStringLiteral("&Load..."), Margin, row);
  // A cancelled file dialog returns before anything changes. A load error is reported with the
  // file name, and the view is refreshed either way.
  load->OnClick = [&](TObject*) {
    TFileDialogRequest request;
    request.Title = QStringLiteral("Load Picture");
    request.Filter = PictureFileFilter;
    if (!UiServices().ExecuteFileDialog(request)) return;
    try {
      work.LoadFromFile(request.FileName);
    } catch (const Exception& e) {
      UiServices().ShowException(QStringLiteral("%1: %2").arg(request.FileName, e.Message()));
    }
    shown();
  };
  TButton* clear = MakeButton(form.get(), QStringLiteral("ClearButton"), QStringLiteral("C&lear"),
                              Margin + ButtonWidth + 6, row);
  // Assigning null empties work, so the editor shows "None".
  clear->OnClick = [&](TObject*) {
    work.Assign(nullptr);
    shown();
  };
  // OK sits at 360 - 8 - 150 - 6 = 196, left of Cancel at 277. Enter presses OK and Escape presses
  // Cancel.
  TButton* ok = MakeButton(form.get(), QStringLiteral("OKButton"), QStringLiteral("OK"),
                           DialogWidth - Margin - 2 * ButtonWidth - 6, row);
  ok->SetModalResult(mrOk);
  ok->SetDefault(true);
  TButton* cancel = MakeButton(form.get(), QStringLiteral("CancelButton"), QStringLiteral("Cancel"),
                               DialogWidth - Margin - ButtonWidth, row);
  cancel->SetModalResult(mrCancel);
  cancel->SetCancel(true);
  shown();
  // Any result other than mrOk, closing the window included, leaves Picture untouched.
  if (form->ShowModal() != mrOk) return false;
  Picture.Assign(&work);
  return true;
}

// paDialog gives the inspector row its "..." button. paReadOnly means no value is typed in.
TPropertyAttributes TPictureProperty::GetAttributes() {
  return {paDialog, paReadOnly};
}

// Gives "(None)" when the property holds no picture, a picture with no graphic, or an empty
// graphic.
QString TPictureProperty::GetValue() {
  auto* picture = dynamic_cast<TPicture*>(GetObjectValue());
  TGraphic* g = picture ? picture->Graphic() : nullptr;
  return g && !g->Empty() ? QStringLiteral("(%1)").arg(g->ClassName()) : QStringLiteral("(None)");
}

// The dialog runs on a local copy. A null property value starts it empty, and Cancel sets nothing.
void TPictureProperty::Edit() {
  auto* current = dynamic_cast<TPicture*>(GetObjectValue());
  TPicture picture;
  if (current) picture.Assign(current);
  if (!EditPictureDialog(picture)) return;
  // Each component's setter copies the picture.
  SetOrdValue(&picture);
}

// The null component class and empty name make this apply to every TPicture property, whichever
// component or name it has.
void RegisterPictureEditor() {
  RegisterPropertyEditor(TPicture::StaticClass(), nullptr, QString(),
                         TPictureProperty::StaticClass());
}

} // namespace ryxdesign
