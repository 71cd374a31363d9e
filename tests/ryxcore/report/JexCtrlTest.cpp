// Labels: the border routine, the label base (defaults, anchoring, background, clipping, print
// conditions, parents, the pixel-size rule), text and variable labels (their text, repeats,
// memos that stretch and split across pages), the clipboard rewrite of copied caption labels and
// their form files.
#include "ryxcore/report/JexCtrl.h"

#include "ryxcore/output/RyxMemoU.h"
#include "ryxcore/output/RyxOut.h"
#include "ryxcore/report/JexData.h"
#include "ryxcore/report/JexRep.h"
#include "ryxcore/report/JexRtf.h"
#include "ryxcore/report/JexVar.h"
#include "tests/platform/data/DataTestSupport.h"
#include "tests/ryxcore/report/ReportFixture.h"

#include "platform/forms/Clipboard.h"
#include "platform/forms/Forms.h"
#include "platform/gdi/RecordingDC.h"
#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Lists.h"
#include "platform/rtl/Messages.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <stdexcept>

namespace {

using namespace platform;
using namespace ryx;

// "Op(a, b, ...)" of every drawing call, and "Op:text" for text calls.
QStringList Ops(const TRecordingDC& Dc) {
  QStringList ops;
  for (const TDcRecord& r : Dc.DrawRecords()) {
    QStringList args;
    for (const std::int64_t a : r.Args)
      args << QString::number(a);
    QString op = r.Op + QLatin1Char('(') + args.join(QStringLiteral(", ")) + QLatin1Char(')');
    if (!r.Text.isEmpty()) op += QLatin1Char(':') + r.Text;
    ops << op;
  }
  return ops;
}

// The texts drawn, in order.
QStringList Texts(const TRecordingDC& Dc) {
  QStringList texts;
  for (const TDcRecord& r : Dc.DrawRecords())
    if (r.Op == QLatin1String("TextOutW") || r.Op == QLatin1String("ExtTextOutW")) texts << r.Text;
  return texts;
}

// The texts drawn, joined per line (a memo may draw a line in pieces): one entry per y.
QStringList LinesDrawn(const TRecordingDC& Dc) {
  QStringList lines;
  std::int64_t y = -1;
  for (const TDcRecord& r : Dc.DrawRecords()) {
    if (r.Op != QLatin1String("TextOutW") && r.Op != QLatin1String("ExtTextOutW")) continue;
    // A new entry starts whenever a text call's second argument, its y, differs from the previous
    // text call's, so pieces drawn at one y are concatenated; a y that comes back after another y
    // gets a second entry.
    if (lines.isEmpty() || r.Args.at(1) != y) lines << QString();
    y = r.Args.at(1);
    lines.last() += r.Text;
  }
  return lines;
}

// Counts records whose operation name equals Op exactly, so "TextOutW" does not also count
// "ExtTextOutW".
int CountOps(const TRecordingDC& Dc, const char* Op) {
  int n = 0;
  for (const TDcRecord& r : Dc.DrawRecords())
    if (r.Op == QLatin1String(Op)) ++n;
  return n;
}

// A canvas drawing straight onto a recording device.
struct TCanvasOnDc {
  TRecordingDC Dc;
  TRyxCanvas Canvas;
  // The destructor body clears the handle while Dc still exists, since it runs before either
  // member is destroyed.
  TCanvasOnDc() { Canvas.SetHandle(&Dc); }
  ~TCanvasOnDc() { Canvas.SetHandle(nullptr); }
};

// ---------------------------------------------------------------------------------------------
// JexDrawBorder

TEST(JexDrawBorderTest, EachKindDrawsItsOnePixelRectangles) {
  // Right 74 and bottom 37 show where fills reach past the rectangle: single and underline fill up
  // to 75 and 38, while small stops at 74 for its right edge.
  const TRect R{10, 20, 74, 37};
  const struct {
    const char* Name;
    TJexBorderType Type;
    bool Painting;
    QStringList Fills; // FillRect(left, top, right, bottom)
    int Lines;         // outline segments
  } cases[] = {
      {"single",
       btSingle,
       false,
       {"FillRect(10, 20, 75, 21)", "FillRect(74, 20, 75, 37)", "FillRect(10, 20, 11, 37)",
        "FillRect(10, 37, 75, 38)"},
       0},
      {"underline", btUnderLine, false, {"FillRect(10, 37, 75, 38)"}, 0},
      {"small",
       btSmall,
       false,
       {"FillRect(10, 20, 74, 21)", "FillRect(73, 20, 74, 37)", "FillRect(10, 37, 74, 38)",
        "FillRect(10, 20, 11, 37)"},
       0},
      {"none printed", btNone, false, {}, 0},
      {"none painted: outline", btNone, true, {}, 4},
      {"underline painted: outline and line", btUnderLine, true, {"FillRect(10, 37, 75, 38)"}, 4},
      {"single painted: no outline",
       btSingle,
       true,
       {"FillRect(10, 20, 75, 21)", "FillRect(74, 20, 75, 37)", "FillRect(10, 20, 11, 37)",
        "FillRect(10, 37, 75, 38)"},
       0},
  };
  // SCOPED_TRACE tags every failure in the pass with the case name, since all cases share the same
  // expectations.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TCanvasOnDc out;
    JexDrawBorder(out.Canvas, R, c.Type, c.Painting);
    // LineTo calls only come from the dotted design outline: four when painting a kind without a
    // full frame, none otherwise.
    EXPECT_EQ(CountOps(out.Dc, "LineTo"), c.Lines);
    QStringList got;
    // Only FillRect records with at least four arguments are compared, in drawing order, so the
    // order of the edges is part of each expectation.
    for (const TDcRecord& r : out.Dc.DrawRecords())
      if (r.Op == QLatin1String("FillRect") && r.Args.size() >= 4)
        got << QStringLiteral("FillRect(%1, %2, %3, %4)")
                   .arg(r.Args[0])
                   .arg(r.Args[1])
                   .arg(r.Args[2])
                   .arg(r.Args[3]);
    EXPECT_EQ(got, c.Fills);
  }
}

TEST(JexDrawBorderTest, TheDesignOutlineIsDottedAndClosed) {
  TCanvasOnDc out;
  // Painting with no border leaves the canvas pen dotted and in pmBlack mode, and draws the
  // outline clockwise back to 0,0.
  JexDrawBorder(out.Canvas, TRect{0, 0, 64, 16}, btNone, true);
  EXPECT_EQ(out.Canvas.Pen().Style(), psDot);
  EXPECT_EQ(out.Canvas.Pen().Mode(), pmBlack);
  QStringList ends;
  for (const TDcRecord& r : out.Dc.DrawRecords())
    if (r.Op == QLatin1String("LineTo"))
      ends << QStringLiteral("%1,%2").arg(r.Args[0]).arg(r.Args[1]);
  // Each LineTo ends at a corner of {0, 0, 64, 16}: top right, bottom right, bottom left, then
  // back to the start, which closes the frame.
  EXPECT_EQ(ends, QStringList({"64,0", "64,16", "0,16", "0,0"}));
}

// ---------------------------------------------------------------------------------------------
// A page with bands, as the labels see it while a report runs

class JexLabelTest : public ::testing::Test {
protected:
  // The classes are registered first because the form tests below build labels, bands and pages
  // from their class names in text.
  void SetUp() override {
    RegisterJexRepClasses();
    RegisterJexVarClasses();
    RegisterJexCtrlClasses();
    FPage = TComponent::Create<TJexGrouppage>(FOwner.get());
    FPage->SetName(QStringLiteral("ReportPage"));
    FBand = AddBand(QStringLiteral("DetailBand"));
    // Page X 100 and Y 200 are added to every label position printed, so a label at Left 10, Top 5
    // draws from 110, 205.
    FOutput.RyxCanvas().SetHandle(&FDc);
    FPage->SetPrintTo(&FOutput);
    FPage->SetXPos(100);
    FPage->SetYPos(200);
  }
  // SetUp's links are undone in reverse before FOwner.reset() frees the page, band and labels it
  // owns.
  void TearDown() override {
    FPage->SetPrintTo(nullptr);
    FOutput.RyxCanvas().SetHandle(nullptr);
    FOwner.reset();
  }

  TJexBand* AddBand(const QString& Name) {
    auto* band = TComponent::Create<TJexBand>(FOwner.get());
    band->SetName(Name);
    band->SetParent(FPage);
    return band;
  }
  // A label goes onto FBand unless another band is given; labels reject any parent that is not a
  // band.
  template <class T> T* AddLabel(const QString& Name, TJexBand* Band = nullptr) {
    auto* label = TComponent::Create<T>(FOwner.get());
    label->SetName(Name);
    label->SetParent(Band ? Band : FBand);
    return label;
  }
  // Initialize runs after SetDataType, so the variable starts out with the type asked for.
  TJexExprVar* AddVar(const QString& Name, TJexDataTypes Type) {
    auto* var = TComponent::Create<TJexExprVar>(FOwner.get());
    var->SetName(Name);
    var->SetParent(FPage);
    var->SetDataType(Type);
    var->Initialize();
    return var;
  }
  // A memo label of the given lines at Top 5, Height 20, margin 2, wrapping and stretching.
  TJexvarlabel* AddMemo(int Lines) {
    // WrapText turns Stretch on as well (see ShadeMakesOpaqueAndWrapTurnsStretchOn), so this memo
    // grows and splits unless Stretch is switched off again.
    auto* label = AddLabel<TJexvarlabel>(QStringLiteral("Memo1"));
    label->SetBounds(10, 5, 200, 20);
    label->SetWrapText(true);
    for (int i = 0; i < Lines; ++i)
      label->Lines()->Add(QStringLiteral("Line %1").arg(i + 1));
    return label;
  }
  int LineHeight(TJexTVLabel* Label) {
    // UpdateMemo lays the text out again first, so the height read reflects the label's current
    // lines and font.
    Label->UpdateMemo();
    return Label->RyxMemo()->LineHeight();
  }

  // Every band, label and variable the fixture makes is owned here and freed in TearDown.
  TComponentPtr<TComponent> FOwner{new TComponent()};
  TJexGrouppage* FPage = nullptr;
  TJexBand* FBand = nullptr;
  TRecordingDC FDc;
  TRyxOutput FOutput;
  datatest::TPinnedSettings FSettings;
};

// ---------------------------------------------------------------------------------------------
// Label base

TEST_F(JexLabelTest, ANewLabelHasTheBaseDefaults) {
  auto* label = AddLabel<TJexvarlabel>(QStringLiteral("Var1"));
  // Width 65 and Height 17 are the same design size several tests below pass to SetBounds, so
  // positions there line up with the defaults.
  EXPECT_EQ(label->Width(), 65);
  EXPECT_EQ(label->Height(), 17);
  EXPECT_TRUE(label->Transparent());
  EXPECT_EQ(label->AlignVertical(), laBottom);
  EXPECT_EQ(label->AlignHorizontal(), laLeft);
  EXPECT_EQ(label->ClipType(), ctDefault);
  EXPECT_EQ(label->BorderType(), btNone);
  EXPECT_EQ(label->BorderMargin(), 2);
  EXPECT_TRUE(label->RtfPrint());
  EXPECT_EQ(label->Row(), 0);
  EXPECT_EQ(label->WrapHeightPercent(), 100);
  EXPECT_FALSE(label->WrapText());
  EXPECT_FALSE(label->Stretch());
}

TEST_F(JexLabelTest, ShadeMakesOpaqueAndWrapTurnsStretchOn) {
  auto* label = AddLabel<TJexTextLabel>(QStringLiteral("Text1"));
  // Any shade makes the label opaque, and going back to spNone does not make it transparent again.
  label->SetShade(spDark);
  EXPECT_FALSE(label->Transparent());
  label->SetShade(spNone);
  EXPECT_FALSE(label->Transparent());

  label->SetWrapText(true);
  EXPECT_TRUE(label->Stretch());
  // WrapText switched off does not turn Stretch off by itself; both setters are needed.
  label->SetStretch(false);
  label->SetWrapText(false);
  EXPECT_FALSE(label->Stretch());
}

TEST_F(JexLabelTest, AnchorAndAlignFlagsFollowTheAlignment) {
  auto* label = AddLabel<TJexTextLabel>(QStringLiteral("Text1"));
  label->Font()->SetHeight(-11);
  // Bounds(40, 60, 65, 17) gives right 105 and bottom 77; with margin 2 left-aligned x is 42,
  // right-aligned x is 103 and bottom-aligned y is 75.
  const TRect r = Bounds(40, 60, 65, 17);
  const struct {
    TJexVerticalAlign V;
    TJexHorizontalAlign H;
    int X, Y;
    std::uint16_t Flags;
  } cases[] = {
      {laTop, laLeft, 42, 62, 0},
      {laBottom, laLeft, 42, 75, 8},
      {laMiddle, laCenter, 72, 68, 24 | 6},
      {laCenterVert, laRight, 103, 61, 2}, // 60 + (17 - 14) div 2
  };
  for (const auto& c : cases) {
    label->SetAlignVertical(c.V);
    label->SetAlignHorizontal(c.H);
    int x = 0;
    int y = 0;
    // AnchorPoint writes through x and y, which start at 0 so a call that leaves them untouched
    // fails the check.
    label->AnchorPoint(r, x, y);
    EXPECT_EQ(x, c.X) << c.V << "/" << c.H;
    EXPECT_EQ(y, c.Y) << c.V << "/" << c.H;
    // Each alignment pair has one fixed flag value; the print test below finds the bottom-left
    // value 8 as the device's text alignment.
    EXPECT_EQ(label->AlignFlags(), c.Flags) << c.V << "/" << c.H;
  }
}

TEST_F(JexLabelTest, ReferencePointLiesInsideTheLabel) {
  auto* label = AddLabel<TJexTextLabel>(QStringLiteral("Text1"));
  // Bounds 10, 4, 60, 20: the right edge is 70 and the bottom 24, yet the reference point stays
  // one pixel inside.
  label->SetBounds(10, 4, 60, 20);
  label->SetAlignHorizontal(laRight);
  label->SetAlignVertical(laTop);
  // Right-aligned XPos is 10 + 60 - 1 = 69 and top-aligned YPos is 4 + 1 = 5; centred values are
  // 10 + 60 div 2 = 40 and 4 + 20 div 2 = 14.
  EXPECT_EQ(label->XPos(), 69);
  EXPECT_EQ(label->YPos(), 5);
  label->SetAlignHorizontal(laCenter);
  label->SetAlignVertical(laCenterVert);
  EXPECT_EQ(label->XPos(), 40);
  EXPECT_EQ(label->YPos(), 14);
}

TEST_F(JexLabelTest, PrintDrawsBackgroundTextAndBorderAtThePagePosition) {
  auto* label = AddLabel<TJexTextLabel>(QStringLiteral("Text1"));
  label->SetCaption(QStringLiteral("Abc"));
  label->SetBounds(10, 5, 65, 17);
  label->SetTransparent(false);
  label->SetColor(clYellow);
  label->SetBorderType(btUnderLine);
  label->StartPrint();
  // The returned height is the label's bottom within the band: Top 5 + Height 17 = 22.
  EXPECT_EQ(label->PrintHeight(FPage, 500, 0), 22);
  EXPECT_TRUE(label->EndPrint());
  const QStringList ops = Ops(FDc);
  // ASSERT_EQ rather than EXPECT_EQ, so the indexing below never runs past a shorter list.
  ASSERT_EQ(ops.size(), 3) << ops.join('\n').toStdString();
  // Background first: 100 + 10 = 110 to 110 + 65 = 175 across, 200 + 5 = 205 to 222 down.
  EXPECT_TRUE(ops[0].startsWith(QLatin1String("FillRect(110, 205, 175, 222")))
      << ops[0].toStdString();
  // Text sits at 110 + margin 2 = 112 across and 222 - margin 2 = 220 down, as the default
  // alignment is bottom-left.
  EXPECT_EQ(ops[1], QStringLiteral("TextOutW(112, 220):Abc"));
  // The underline comes last and, as in the border test, reaches one pixel past the label: right
  // 176, rows 222 to 223.
  EXPECT_TRUE(ops[2].startsWith(QLatin1String("FillRect(110, 222, 176, 223")))
      << ops[2].toStdString();
  EXPECT_EQ(FDc.DrawRecords()[1].State.TextAlign, 8u);
}

TEST_F(JexLabelTest, ClippingFollowsTheClipTypeAndThePage) {
  auto* label = AddLabel<TJexTextLabel>(QStringLiteral("Text1"));
  label->SetCaption(QStringLiteral("Abc"));
  const struct {
    TJexClipTypes Type;
    bool PageClips;
    bool Clipped;
  } cases[] = {{ctDefault, false, false},
               {ctDefault, true, true},
               {ctClip, false, true},
               {ctNoClip, true, false}};
  for (const auto& c : cases) {
    label->SetClipType(c.Type);
    FPage->SetClipLabels(c.PageClips);
    // The device is cleared per case, as every pass prints to the same recording DC.
    FDc.Clear();
    label->StartPrint();
    label->PrintHeight(FPage, 500, 0);
    EXPECT_EQ(CountOps(FDc, "ExtTextOutW"), c.Clipped ? 1 : 0) << c.Type << c.PageClips;
    EXPECT_EQ(CountOps(FDc, "TextOutW"), c.Clipped ? 0 : 1) << c.Type << c.PageClips;
  }
}

TEST_F(JexLabelTest, PrintWhenDecidesAndAFailingHandlerHidesTheLabel) {
  auto* label = AddLabel<TJexTextLabel>(QStringLiteral("Text1"));
  label->SetCaption(QStringLiteral("Abc"));
  // With no LabelPrintWhen handler the label prints.
  EXPECT_TRUE(label->PrintOk());
  label->LabelPrintWhen = [](TJexLabel*, bool&) {};
  EXPECT_FALSE(label->PrintOk()); // the result starts false
  label->LabelPrintWhen = [](TJexLabel*, bool& Result) { Result = true; };
  EXPECT_TRUE(label->PrintOk());
  // A throwing handler does not let the exception out of PrintOk; the label is just not printed.
  label->LabelPrintWhen = [](TJexLabel*, bool&) { throw std::runtime_error("boom"); };
  EXPECT_FALSE(label->PrintOk());
  // A label that may not print is finished as soon as StartPrint runs.
  label->StartPrint();
  EXPECT_TRUE(label->EndPrint());
  // Even with EndPrint forced back to false, a hidden label spends no height and draws nothing.
  label->SetEndPrint(false);
  EXPECT_EQ(label->SpendHeight(FPage, 500), 0);
  EXPECT_EQ(label->PrintHeight(FPage, 500, 0), 0);
  EXPECT_TRUE(FDc.DrawRecords().empty());
}

TEST_F(JexLabelTest, BeforeAndAfterPrintFrameEachPrintedLabel) {
  auto* label = AddLabel<TJexTextLabel>(QStringLiteral("Text1"));
  label->SetCaption(QStringLiteral("Abc"));
  QStringList seen;
  label->OnBeforePrint = [&](TJexLabel*) { seen << QStringLiteral("before"); };
  // The after handler reads the device, showing that OnAfterPrint runs once the text has been
  // drawn.
  label->OnAfterPrint = [&](TJexLabel*) { seen << QStringLiteral("after:") + Texts(FDc).join(""); };
  label->StartPrint();
  label->PrintHeight(FPage, 500, 0);
  EXPECT_EQ(seen, QStringList({"before", "after:Abc"}));
}

TEST_F(JexLabelTest, ALabelSitsOnlyOnABandAndRegistersThere) {
  auto* label = AddLabel<TJexTextLabel>(QStringLiteral("Text1"));
  // A label is listed both on its band and on the band's page.
  EXPECT_EQ(FBand->Labels(), std::vector<TJexLabel*>({label}));
  EXPECT_EQ(FPage->Labels(), std::vector<TJexLabel*>({label}));
  EXPECT_EQ(label->Page(), FPage);

  // Placing a label straight on a page raises EAbort naming the label, the page and the page's
  // class, and leaves the old parent in place.
  try {
    label->SetParent(FPage);
    ADD_FAILURE() << "a page was accepted";
  } catch (const EAbort& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("The label Text1 cannot be placed on %1 (%2): labels go "
                                          "on bands.")
                               .arg(FPage->Name(), FPage->ClassName()));
  }
  EXPECT_EQ(label->Parent(), FBand);

  TJexBand* other = AddBand(QStringLiteral("OtherBand"));
  // Moving to another band of the same page moves it between band lists while the page lists it
  // once.
  label->SetParent(other);
  EXPECT_TRUE(FBand->Labels().empty());
  EXPECT_EQ(other->Labels(), std::vector<TJexLabel*>({label}));
  EXPECT_EQ(FPage->Labels(), std::vector<TJexLabel*>({label}));

  // With no parent the label leaves every list and no longer has a page.
  label->SetParent(nullptr);
  EXPECT_TRUE(other->Labels().empty());
  EXPECT_TRUE(FPage->Labels().empty());
  EXPECT_EQ(label->Page(), nullptr);
}

TEST_F(JexLabelTest, LoadingAtRunTimeKeepsTheFontPixelHeight) {
  const QString form = QStringLiteral("object Form1: TForm\n"
                                      "  object Report1: TJexReport\n"
                                      "    PixelsPerInch = 96\n"
                                      "    object ReportPage: TJexGrouppage\n"
                                      "      object DetailBand: TJexBand\n"
                                      "        object Text1: TJexTextLabel\n"
                                      "          Font.Height = -16\n"
                                      "          ParentFont = False\n"
                                      "          Caption = 'Abc'\n"
                                      "        end\n"
                                      "      end\n"
                                      "    end\n"
                                      "  end\n"
                                      "end\n");
  // The screen is set to 120 pixels per inch while the form, stored at 96, is read, then put back
  // for the other tests.
  const int screen = Screen()->PixelsPerInch();
  Screen()->SetPixelsPerInch(120);
  TComponentPtr<TForm> root(TComponent::Create<TForm>(nullptr));
  ReadComponentFromText(form, root.get());
  Screen()->SetPixelsPerInch(screen);
  auto* label = dynamic_cast<TJexTextLabel*>(root->FindComponent(QStringLiteral("Text1")));
  ASSERT_NE(label, nullptr);
  // The label keeps the stored 96 and the font height stays -16 rather than being scaled to the
  // screen.
  EXPECT_EQ(label->PixelsPerInch(), 96);
  EXPECT_EQ(label->Font()->PixelsPerInch(), 96);
  EXPECT_EQ(label->Font()->Height(), -16);
}

// ---------------------------------------------------------------------------------------------
// Text and variable labels: their text

TEST_F(JexLabelTest, DisplayTextFillsInOnlyWhilePainting) {
  auto* text = AddLabel<TJexTextLabel>(QStringLiteral("Text1"));
  auto* var = AddLabel<TJexvarlabel>(QStringLiteral("Var1"));
  // Outside painting an empty label has no text at all.
  EXPECT_EQ(text->GetDataNow(), QString());
  EXPECT_EQ(var->GetDataNow(), QString());

  TRecordingDC dc;
  // Painting fills in a prompt text for each kind of label.
  text->PaintTo(dc, 0, 0);
  var->PaintTo(dc, 0, 0);
  EXPECT_EQ(Texts(dc), QStringList({"Fill in caption.", "Fill in variable."}));
  // Borderless labels show a dotted outline while painted.
  EXPECT_EQ(CountOps(dc, "LineTo"), 8);
}

TEST_F(JexLabelTest, SingleLineTextComesFromVariableCaptionLinesOrName) {
  auto* label = AddLabel<TJexvarlabel>(QStringLiteral("Var1"));
  label->Lines()->Add(QStringLiteral("first line"));
  label->Lines()->Add(QStringLiteral("second line"));
  // With no caption and no variable the first of the lines is used.
  EXPECT_EQ(label->GetDataNow(), QStringLiteral("first line"));
  label->SetCaption(QStringLiteral("Caption"));
  // A caption takes precedence over the lines.
  EXPECT_EQ(label->GetDataNow(), QStringLiteral("Caption"));

  TJexExprVar* var = AddVar(QStringLiteral("Amount"), dtypeString);
  var->SetAsString(QStringLiteral("hello"));
  label->SetVariable(var);
  label->DataFormat()->SetTextCase(tcUpper);
  // An active variable takes precedence over both, and the DataFormat's text case is applied to
  // it.
  EXPECT_EQ(label->GetDataNow(), QStringLiteral("HELLO"));

  // An inactive variable falls back to the caption, and with caption and lines empty, to the
  // variable's name.
  var->SetActive(false);
  EXPECT_EQ(label->GetDataNow(), QStringLiteral("Caption"));
  label->SetCaption(QString());
  label->Lines()->Clear();
  EXPECT_EQ(label->GetDataNow(), QStringLiteral("Amount"));

  // Freeing the variable clears the label's link to it, leaving no text.
  var->Free();
  EXPECT_EQ(label->Variable(), nullptr);
  EXPECT_EQ(label->GetDataNow(), QString());
}

TEST_F(JexLabelTest, AGraphicVariableOnASingleLinePrintsTheCaptionInsteadOfFailing) {
  auto* label = AddLabel<TJexvarlabel>(QStringLiteral("Var1"));
  label->SetCaption(QStringLiteral("Picture"));
  TJexExprVar* var = AddVar(QStringLiteral("Photo"), dtypeGraphic);
  label->SetVariable(var);
  // A graphic variable does not make a variable label a memo, so it takes the single-line path.
  EXPECT_FALSE(label->IsMemo());
  label->StartPrint();
  // Printing does not throw, and the caption is drawn in place of the picture.
  EXPECT_NO_THROW(label->PrintHeight(FPage, 500, 0));
  EXPECT_EQ(Texts(FDc), QStringList({"Picture"}));
}

TEST_F(JexLabelTest, SuppressedRepeatsDrawNothingAtAll) {
  auto* label = AddLabel<TJexvarlabel>(QStringLiteral("Var1"));
  label->SetTransparent(false);
  label->SetBorderType(btSingle);
  label->SetSuppressRepeats(true);
  TJexExprVar* var = AddVar(QStringLiteral("City"), dtypeString);
  label->SetVariable(var);

  var->SetAsString(QStringLiteral("Paris"));
  // UpdateLast records "Paris" as the last value, so the first print counts as a repeat.
  var->UpdateLast();
  label->StartPrint();
  label->PrintHeight(FPage, 500, 0);
  // A suppressed repeat draws no background and no border either, not just no text.
  EXPECT_TRUE(FDc.DrawRecords().empty());

  var->SetAsString(QStringLiteral("Rome"));
  label->StartPrint();
  label->PrintHeight(FPage, 500, 0);
  EXPECT_EQ(Texts(FDc), QStringList({"Rome"}));
  // The device was not cleared, but the repeat drew nothing, so these counts are the second
  // print's: one background fill and four border edges.
  EXPECT_EQ(CountOps(FDc, "FillRect"), 5); // background and four border lines
}

TEST_F(JexLabelTest, MemoVariablesTakeTheMemoPath) {
  auto* label = AddLabel<TJexvarlabel>(QStringLiteral("Var1"));
  TJexExprVar* var = AddVar(QStringLiteral("Notes"), dtypeMemo);
  label->SetVariable(var);
  // A memo variable makes a variable label a memo, while a text label needs WrapText for that.
  EXPECT_TRUE(label->IsMemo());
  auto* text = AddLabel<TJexTextLabel>(QStringLiteral("Text1"));
  text->SetVariable(var);
  EXPECT_FALSE(text->IsMemo());
  text->SetWrapText(true);
  EXPECT_TRUE(text->IsMemo());
}

// ---------------------------------------------------------------------------------------------
// Memos

TEST_F(JexLabelTest, AStretchedMemoSplitsAcrossPages) {
  TJexvarlabel* memo = AddMemo(10);
  const int lh = LineHeight(memo);
  ASSERT_GT(lh, 0);
  // Room for six lines below the label's top and margins on the first page.
  const int space = 5 + 2 * 2 + 6 * lh + lh / 2;

  memo->StartPrint();
  // Both calls give Top 5 + six lines + both margins; the first chunk leaves EndPrint false with
  // six lines done.
  EXPECT_EQ(memo->SpendHeight(FPage, space), 5 + 6 * lh + 4);
  EXPECT_EQ(memo->PrintHeight(FPage, space, 0), 5 + 6 * lh + 4);
  EXPECT_FALSE(memo->EndPrint());
  EXPECT_EQ(memo->DataRow(), 6);
  EXPECT_EQ(LinesDrawn(FDc).size(), 6);

  // The continuation starts one pixel below the band's top of the next page.
  FDc.Clear();
  // The continuation spends one pixel more than it prints, the pixel it starts below the band's
  // top on the new page.
  EXPECT_EQ(memo->SpendHeight(FPage, 1000), 4 * lh + 4 + 1);
  EXPECT_EQ(memo->PrintHeight(FPage, 1000, 0), 4 * lh + 4);
  EXPECT_TRUE(memo->EndPrint());
  EXPECT_EQ(LinesDrawn(FDc), QStringList({"Line 7", "Line 8", "Line 9", "Line 10"}));
  EXPECT_EQ(FDc.DrawRecords().front().Args[1], 200 + 1 + 2);
}

TEST_F(JexLabelTest, AContinuationPrintsTheRestOfTheTextItsFirstChunkLaidOut) {
  TJexvarlabel* memo = AddMemo(10);
  const int lh = LineHeight(memo);
  ASSERT_GT(lh, 0);
  memo->StartPrint();
  // Exactly six lines fit here, so DataRow stops at 6 and the remaining four go to the
  // continuation.
  EXPECT_EQ(memo->PrintHeight(FPage, 5 + 2 * 2 + 6 * lh, 0), 5 + 6 * lh + 4);
  ASSERT_EQ(memo->DataRow(), 6);
  // The text changing between the chunks of one print is not read again: the continuation
  // goes on with the lines laid out for the first chunk, not with the start of another text.
  memo->Lines()->Clear();
  memo->Lines()->Add(QStringLiteral("Other"));
  FDc.Clear();
  // Spend and print of the continuation still count four lines, not the single line now in Lines.
  EXPECT_EQ(memo->SpendHeight(FPage, 1000), 4 * lh + 4 + 1);
  memo->PrintHeight(FPage, 1000, 0);
  EXPECT_TRUE(memo->EndPrint());
  EXPECT_EQ(LinesDrawn(FDc), QStringList({"Line 7", "Line 8", "Line 9", "Line 10"}));
}

TEST_F(JexLabelTest, TheFirstChunkTakesAtLeastOneLineAndTheDesignHeight) {
  TJexvarlabel* memo = AddMemo(3);
  memo->StartPrint();
  const int lh = LineHeight(memo);
  // With one pixel of room the first chunk still prints one line, and never less than the design
  // height: Top 5 + max(20, lh + 4).
  EXPECT_EQ(memo->PrintHeight(FPage, 1, 0), 5 + std::max(20, lh + 4));
  EXPECT_EQ(memo->DataRow(), 1);
  EXPECT_FALSE(memo->EndPrint());
}

TEST_F(JexLabelTest, AContinuationThatFitsNoLineStillMakesProgress) {
  TJexvarlabel* memo = AddMemo(5);
  memo->StartPrint();
  memo->PrintHeight(FPage, 1, 0);
  QStringList printed = LinesDrawn(FDc);
  int steps = 0;
  // The 50 step limit ends the loop if a continuation stops making progress, so the test fails
  // instead of hanging.
  while (!memo->EndPrint() && steps < 50) {
    FDc.Clear();
    const int h = memo->PrintHeight(FPage, 2, 0);
    EXPECT_LE(h, 2);
    printed << LinesDrawn(FDc);
    ++steps;
  }
  EXPECT_TRUE(memo->EndPrint());
  // Each continuation prints one line within its two pixels, so the four lines left take four
  // steps.
  EXPECT_EQ(steps, 4);
  EXPECT_EQ(printed, QStringList({"Line 1", "Line 2", "Line 3", "Line 4", "Line 5"}));
}

TEST_F(JexLabelTest, AMemoThatDoesNotStretchPrintsWhatFitsItsHeight) {
  TJexvarlabel* memo = AddMemo(10);
  memo->SetStretch(false);
  const int lh = LineHeight(memo);
  memo->StartPrint();
  // Without stretching the memo keeps Top 5 + Height 20 = 25, and is done after one chunk.
  EXPECT_EQ(memo->SpendHeight(FPage, 1000), 25);
  EXPECT_EQ(memo->PrintHeight(FPage, 1000, 0), 25);
  EXPECT_TRUE(memo->EndPrint());
  // The lines drawn are those that fit the 20 - 2 * 2 = 16 pixels inside the margins, and at least
  // one.
  EXPECT_EQ(LinesDrawn(FDc).size(), std::max(1, 16 / lh));
}

TEST_F(JexLabelTest, AnEmptyMemoPrintsItsBoxAndIsDone) {
  TJexvarlabel* memo = AddMemo(0);
  memo->SetTransparent(false);
  memo->SetBorderType(btSingle);
  memo->StartPrint();
  // An empty memo still takes Top 5 + Height 20 and finishes in one chunk.
  EXPECT_EQ(memo->PrintHeight(FPage, 1000, 0), 25);
  EXPECT_TRUE(memo->EndPrint());
  EXPECT_TRUE(Texts(FDc).isEmpty());
  // One background fill plus four border edges, and no text.
  EXPECT_EQ(CountOps(FDc, "FillRect"), 5);
}

TEST_F(JexLabelTest, LineSpacingOutsideItsRangeIsTakenAtTheLimit) {
  TJexvarlabel* memo = AddMemo(4);
  // The property keeps the value set; only the memo layout limits it.
  memo->SetWrapHeightPercent(0);
  EXPECT_EQ(memo->WrapHeightPercent(), 0);
  memo->UpdateMemo();
  // The layout takes 25 for anything below its range and 300 for anything above.
  EXPECT_EQ(memo->RyxMemo()->WrapHeightPercent(), 25);
  memo->SetWrapHeightPercent(1000);
  memo->UpdateMemo();
  EXPECT_EQ(memo->RyxMemo()->WrapHeightPercent(), 300);
  // Printing with the clamped spacing still finishes in one chunk.
  memo->StartPrint();
  memo->PrintHeight(FPage, 1000, 0);
  EXPECT_TRUE(memo->EndPrint());
}

TEST_F(JexLabelTest, FixedLinesKeepEveryCharacter) {
  TJexvarlabel* memo = AddMemo(0);
  // Both strings must come back unchanged from the layout, character for character.
  memo->Lines()->Add(QStringLiteral("Привет €"));
  memo->Lines()->Add(QStringLiteral("Ã©"));
  memo->UpdateMemo();
  const TStringList* lines = memo->RyxMemo()->MemoStrings();
  ASSERT_GE(lines->Count(), 2);
  EXPECT_EQ(lines->Strings(0), QStringLiteral("Привет €"));
  EXPECT_EQ(lines->Strings(1), QStringLiteral("Ã©"));
}

// ---------------------------------------------------------------------------------------------
// Clipboard and form files

TEST(JexRewriteCopiedTextLabelTest, OnlyTheLabelsOwnObjectLineChanges) {
  const struct {
    const char* Text;
    const char* Name;
    const char* Expected; // null: unchanged
  } cases[] = {
      {"object Text1: TJexTextLabel\n  Left = 4\nend\n", "Text1",
       "object Text1: TJexvarlabel\n  Left = 4\nend\n"},
      {"  object text1 : TJexTextLabel\r\n", "Text1", "  object text1: TJexvarlabel\r\n"},
      {"object MyText1: TJexTextLabel\n", "Text1", nullptr},
      {"object Text10: TJexTextLabel\n", "Text1", nullptr},
      {"object Text1: TJexTextLabelX\n", "Text1", nullptr},
      {"inherited Text1: TJexTextLabel\n", "Text1", nullptr},
      {"object Text1: TJexvarlabel\n", "Text1", nullptr},
      {"  Caption = 'object Text1: TJexTextLabel'\n", "Text1", nullptr},
  };
  for (const auto& c : cases) {
    QString text = QString::fromUtf8(c.Text);
    // The return value tells whether the text changed, and is checked against the text itself.
    const bool changed = JexRewriteCopiedTextLabel(text, QString::fromLatin1(c.Name));
    EXPECT_EQ(changed, c.Expected != nullptr) << c.Text;
    EXPECT_EQ(text, QString::fromUtf8(c.Expected ? c.Expected : c.Text)) << c.Text;
  }
}

TEST_F(JexLabelTest, ACopiedCaptionLabelPastesAsAVariableLabel) {
  auto* label = AddLabel<TJexTextLabel>(QStringLiteral("Text1"));
  label->SetCaption(QStringLiteral("Hello"));
  AddLabel<TJexTextLabel>(QStringLiteral("MyText1"));
  // Messages already pending are delivered first, so the next delivery handles only what the copy
  // posts.
  DeliverPostedMessages();
  const QString copied = WriteComponentToText(label);
  // The copy posts a rewrite that runs on delivery, after the clipboard text is set; MyText1 is
  // added to show that only the copied label's line changes.
  Clipboard()->SetAsText(copied + QStringLiteral("object MyText1: TJexTextLabel\nend\n"));
  DeliverPostedMessages();
  const QString pasted = Clipboard()->AsText();
  EXPECT_TRUE(pasted.startsWith(QLatin1String("object Text1: TJexvarlabel\n")))
      << pasted.toStdString();
  EXPECT_TRUE(pasted.contains(QLatin1String("object MyText1: TJexTextLabel\n")));

  // A label freed before the message arrives is left alone.
  Clipboard()->SetAsText(copied);
  WriteComponentToText(label);
  // The label is freed between the copy and the delivery, so the posted rewrite finds no label and
  // leaves the clipboard as it was.
  label->Free();
  DeliverPostedMessages();
  EXPECT_EQ(Clipboard()->AsText(), copied);
}

TEST_F(JexLabelTest, FormFilesWriteOnlyChangedValuesAndDropOldAutoSize) {
  auto* label = AddLabel<TJexvarlabel>(QStringLiteral("Var1"));
  label->SetBounds(8, 2, 65, 17);
  label->SetAlignHorizontal(laRight);
  label->SetWrapHeightPercent(150);
  label->Lines()->Add(QStringLiteral("one"));
  // Only values differing from the defaults are written, and Lines goes out as a string list.
  const QString text = WriteComponentToText(label);
  EXPECT_EQ(text, QStringLiteral("object Var1: TJexvarlabel\n"
                                 "  Left = 8\n"
                                 "  Top = 2\n"
                                 "  Width = 65\n"
                                 "  Height = 17\n"
                                 "  AlignHorizontal = laRight\n"
                                 "  WrapHeightPercent = 150\n"
                                 "  Lines.Strings = (\n"
                                 "    'one')\n"
                                 "end\n"))
      << text.toStdString();

  // Amount is declared after Var1, so the Variable link is resolved once the whole form is read.
  const QString form = QStringLiteral("object Form1: TForm\n"
                                      "  object Report1: TJexReport\n"
                                      "    object ReportPage: TJexGrouppage\n"
                                      "      object DetailBand: TJexBand\n"
                                      "        object Var1: TJexvarlabel\n"
                                      "          AutoSize = True\n"
                                      "          WrapText = True\n"
                                      "          Variable = Amount\n"
                                      "          DataFormat.DisplayFormat = '0.00'\n"
                                      "        end\n"
                                      "        object Text1: TJexTextLabel\n"
                                      "          AutoSize = True\n"
                                      "        end\n"
                                      "      end\n"
                                      "      object Amount: TJexExprVar\n"
                                      "        DataType = dtypeString\n"
                                      "      end\n"
                                      "    end\n"
                                      "  end\n"
                                      "end\n");
  TComponentPtr<TForm> root(TComponent::Create<TForm>(nullptr));
  ReadComponentFromText(form, root.get());
  auto* var = dynamic_cast<TJexvarlabel*>(root->FindComponent(QStringLiteral("Var1")));
  auto* cap = dynamic_cast<TJexTextLabel*>(root->FindComponent(QStringLiteral("Text1")));
  ASSERT_NE(var, nullptr);
  ASSERT_NE(cap, nullptr);
  // A stored AutoSize is dropped when a variable label loads, while a text label keeps it.
  EXPECT_FALSE(var->AutoSize());
  EXPECT_TRUE(cap->AutoSize());
  // Loading keeps Stretch as stored.
  EXPECT_TRUE(var->WrapText());
  // WrapText read from a form does not turn Stretch on, unlike setting it in code.
  EXPECT_FALSE(var->Stretch());
  EXPECT_EQ(var->Variable(), root->FindComponent(QStringLiteral("Amount")));
  EXPECT_EQ(var->DataFormat()->DisplayFormat(), QStringLiteral("0.00"));
  EXPECT_TRUE(
      WriteComponentToText(var).contains(QLatin1String("DataFormat.DisplayFormat = '0.00'")));
  // The dropped AutoSize is not written back either, while the display format is.
  EXPECT_FALSE(WriteComponentToText(var).contains(QLatin1String("AutoSize")));
}

} // namespace

namespace {

// An RTF document that logs the calls labels make ("tab:x:alignment", "\t" with the font's
// underline state, "text:...") besides writing them.
class TRtfLog : public TJexRtfFile {
public:
  explicit TRtfLog(const QString& FileName) : TJexRtfFile(FileName) {}
  // Each override logs the call, then passes it on so the file is still written.
  void DefineTab(int xPos, TJexTabAlignment t) override {
    Calls << QStringLiteral("tab:%1:%2").arg(xPos).arg(int(t));
    TJexRtfFile::DefineTab(xPos, t);
  }
  void Tab() override {
    // "\t_" marks a tab written while the font is underlined, which shows whether underlining
    // starts before or after the tab.
    Calls << (Font() && Font()->Style().Contains(fsUnderline) ? QStringLiteral("\\t_")
                                                              : QStringLiteral("\\t"));
    TJexRtfFile::Tab();
  }
  void TextOut(const QString& Text) override {
    Calls << QStringLiteral("text:") + Text;
    TJexRtfFile::TextOut(Text);
  }
  QStringList Calls;
};

class JexLabelRtfTest : public JexLabelTest {
protected:
  // Output is switched to rich text on top of the drawing fixture's page, band and device.
  void SetUp() override {
    JexLabelTest::SetUp();
    ASSERT_TRUE(FDir.isValid());
    FRtf = std::make_unique<TRtfLog>(FDir.filePath(QStringLiteral("out.rtf")));
    FPage->SetOutputType(otRichText);
  }
  void TearDown() override {
    // The RTF file is closed before the base fixture frees the labels.
    FRtf.reset();
    JexLabelTest::TearDown();
  }
  // Twips of X band pixels at the page's resolution.
  int Twips(int X) const { return qRound(X * 1440.0 / FPage->getppi()); }
  // PrintTab then PrintRtf of Label for rows 0 .. Rows - 1; the calls of each row.
  QStringList Rows(TJexLabel* Label, int Rows) {
    // StartPrint runs once for all rows; each row's calls are logged separately and joined by
    // spaces.
    QStringList rows;
    Label->StartPrint();
    for (int row = 0; row < Rows; ++row) {
      FRtf->Calls.clear();
      Label->PrintTab(FPage, FRtf.get(), row);
      Label->PrintRtf(FPage, FRtf.get(), row);
      rows << FRtf->Calls.join(QLatin1Char(' '));
    }
    return rows;
  }

  QTemporaryDir FDir;
  std::unique_ptr<TRtfLog> FRtf;
};

TEST_F(JexLabelRtfTest, ASingleLineLabelWritesOneCellOnItsRow) {
  auto* label = AddLabel<TJexTextLabel>(QStringLiteral("Text1"));
  label->SetCaption(QStringLiteral("Abc"));
  label->SetBounds(96, 0, 64, 17);
  label->SetRow(1);
  label->Font()->SetStyle(TFontStyles{fsUnderline});
  const struct {
    TJexHorizontalAlign Align;
    int Anchor;
  } cases[] = {{laLeft, 96}, {laCenter, 128}, {laRight, 160}};
  for (const auto& c : cases) {
    label->SetAlignHorizontal(c.Align);
    const QStringList rows = Rows(label, 3);
    // Only row 1 gets output, in the order tab stop, tab, text; the tab shows no underline even
    // though the font is underlined.
    EXPECT_EQ(rows,
              QStringList(
                  {QString(),
                   QStringLiteral("tab:%1:%2 \\t text:Abc").arg(Twips(c.Anchor)).arg(int(c.Align)),
                   QString()}));
    EXPECT_TRUE(label->EndPrint());
  }
}

TEST_F(JexLabelRtfTest, ALabelOutOfTheRtfOutputWritesNothingAndIsDone) {
  auto* label = AddLabel<TJexTextLabel>(QStringLiteral("Text1"));
  label->SetCaption(QStringLiteral("Abc"));
  label->SetRtfPrint(false);
  // With RtfPrint off, no row is written and the label counts as done.
  EXPECT_EQ(Rows(label, 2), QStringList({QString(), QString()}));
  EXPECT_TRUE(label->EndPrint());
}

TEST_F(JexLabelRtfTest, AMemoWritesOneLinePerRowAndACellPerTabPart) {
  TJexvarlabel* memo = AddMemo(0);
  memo->SetRow(1);
  memo->Lines()->Add(QStringLiteral("One"));
  memo->Lines()->Add(QStringLiteral("Two\tParts"));
  memo->Lines()->Add(QStringLiteral("Three"));
  const QStringList rows = Rows(memo, 5);
  ASSERT_EQ(rows.size(), 5);
  // A memo at row 1 writes its lines on rows 1 to 3; rows before and after stay empty.
  EXPECT_EQ(rows[0], QString());
  EXPECT_TRUE(rows[1].endsWith(QLatin1String("\\t text:One"))) << rows[1].toStdString();
  // A tab inside a line gives two stops and two cells on that row.
  EXPECT_EQ(rows[2].count(QLatin1String("tab:")), 2) << rows[2].toStdString();
  EXPECT_TRUE(rows[2].endsWith(QLatin1String("\\t text:Two \\t text:Parts")))
      << rows[2].toStdString();
  EXPECT_TRUE(rows[3].endsWith(QLatin1String("\\t text:Three"))) << rows[3].toStdString();
  EXPECT_EQ(rows[4], QString());
  EXPECT_TRUE(memo->EndPrint());
  // The first stop of a left-aligned memo line lies at the label's reference point plus the
  // margin.
  EXPECT_TRUE(rows[1].startsWith(
      QStringLiteral("tab:%1:0").arg(qRound((memo->XPos() + 2) * 1440.0 / memo->PixelsPerInch()))))
      << rows[1].toStdString();
}

TEST_F(JexLabelRtfTest, EveryRowWritesALineOfTheLayoutOfThePrintsStart) {
  TJexvarlabel* memo = AddMemo(3);
  // StartPrint lays the text out; the lines are changed only after it.
  memo->StartPrint();
  // Rows come from the text laid out when the band's print started, not from a text read again
  // for every row.
  memo->Lines()->Clear();
  memo->Lines()->Add(QStringLiteral("Other"));
  QStringList texts;
  for (int row = 0; row < 3; ++row) {
    FRtf->Calls.clear();
    memo->PrintRtf(FPage, FRtf.get(), row);
    texts << FRtf->Calls.join(QLatin1Char(' '));
  }
  EXPECT_TRUE(texts[0].endsWith(QLatin1String("text:Line 1"))) << texts[0].toStdString();
  EXPECT_TRUE(texts[2].endsWith(QLatin1String("text:Line 3"))) << texts[2].toStdString();
  EXPECT_TRUE(memo->EndPrint());
}

} // namespace

namespace {

// A design object that records where the rulers are asked to point.
class TRulerLog : public TJexRptDsgn {
public:
  // Each requested point is stored as "x,y" in call order.
  void RulerXY(int x, int y) override { Points << QStringLiteral("%1,%2").arg(x).arg(y); }
  QStringList Points;
};

TEST_F(JexLabelTest, TheRulersFollowTheMouseOverALabel) {
  auto* report = TComponent::Create<TJexReport>(FOwner.get());
  FPage->SetParent(report);
  TRulerLog design;
  report->SetRepDesign(&design);
  // The band's Top is 40, which shows up in the y the rulers get.
  FBand->SetBounds(0, 40, 500, 60);
  auto* label = AddLabel<TJexTextLabel>(QStringLiteral("Text1"));
  label->SetBounds(30, 5, 65, 17);
  // The hit at 7,3 inside a label at 30,5 goes to the rulers as 30 + 7 = 37 and 40 + 5 + 3 = 48.
  label->Perform(CM_DESIGNHITTEST, 0, PointToLParam(7, 3));
  EXPECT_EQ(design.Points, QStringList({"37,48"}));
  // The link is cleared because design is a local while the report lives on in FOwner.
  report->SetRepDesign(nullptr);
}

TEST_F(JexLabelTest, AutoSizeFitsTheCaptionAtDesignTime) {
  // Auto sizing is checked at design time only, so the owner is set designing first.
  FOwner->SetDesigning(true);
  auto* label = AddLabel<TJexTextLabel>(QStringLiteral("Text1"));
  label->SetBounds(10, 5, 65, 17);
  label->SetCaption(QStringLiteral("A much longer caption than before"));
  // A longer caption leaves the width alone until AutoSize is turned on.
  EXPECT_EQ(label->Width(), 65); // AutoSize is off
  label->SetAutoSize(true);
  const int wide = label->Width();
  EXPECT_GT(wide, 65);
  label->SetCaption(QStringLiteral("Hi"));
  EXPECT_LT(label->Width(), wide);
  const int narrow = label->Width();
  label->SetBorderMargin(10);
  // Raising the margin from 2 to 10 adds 8 on each side: 16 in all; Left and Top stay put.
  EXPECT_EQ(label->Width(), narrow + 16);
  EXPECT_EQ(label->Left(), 10);
  EXPECT_EQ(label->Top(), 5);
  FOwner->SetDesigning(false);
}

} // namespace

namespace {

TEST_F(JexLabelTest, WithoutAnOutputLabelsStillMeasureAndAdvance) {
  // The page has no output, so labels only measure.
  FPage->SetPrintTo(nullptr);
  TJexvarlabel* memo = AddMemo(4);
  auto* text = AddLabel<TJexTextLabel>(QStringLiteral("Text1"));
  text->SetCaption(QStringLiteral("Abc"));
  memo->StartPrint();
  text->StartPrint();
  EXPECT_GT(memo->PrintHeight(FPage, 1000, 0), 0);
  EXPECT_TRUE(memo->EndPrint());
  // The memo still runs through all four lines in one chunk.
  EXPECT_EQ(memo->DataRow(), 4);
  // A text label's height is its bottom within the band, as when printing.
  EXPECT_EQ(text->PrintHeight(FPage, 1000, 0), text->Top() + text->Height());
  EXPECT_TRUE(FDc.DrawRecords().empty());
}

} // namespace

namespace {

TEST(JexLabelReportTest, AMemoLineTallerThanAPageTakesOneLineAPage) {
  report_test::TReportFixture f;
  f.FillRows(1);
  f.Detail->SetStretch(true);
  auto* memo = f.TextLabel(f.Detail, QString());
  memo->SetWrapText(true);
  memo->SetParentFont(false);
  // The font is 100 pixels taller than the fixture's printable height.
  memo->Font()->SetHeight(-(report_test::TReportFixture::PrintHeight + 100));
  for (const char* line : {"One", "Two", "Three"})
    memo->Lines()->Add(QString::fromLatin1(line));
  // So tall a font wraps every character onto a line of its own: each page takes one.
  const auto pages = f.Run();
  QString printed;
  // No page may print more than one character, and the characters of all pages together give the
  // lines in order.
  for (const auto& page : pages) {
    const QString text = report_test::Texts(page).join(QString());
    EXPECT_LE(text.size(), 1);
    printed += text;
  }
  EXPECT_EQ(printed, QStringLiteral("OneTwoThree"));
}

} // namespace

namespace {

TEST_F(JexLabelTest, SuppressWhiteSpaceSkipsEmptyLinesAtTheTopOfAContinuationOnly) {
  // Both settings run in one test; each pass makes and frees its own Memo1.
  for (const bool suppress : {false, true}) {
    SCOPED_TRACE(suppress);
    TJexvarlabel* memo = AddMemo(0);
    memo->SetSuppressWhiteSpace(suppress);
    for (const char* line : {"", "A", "", "", "B"})
      memo->Lines()->Add(QString::fromLatin1(line));
    const int lh = LineHeight(memo);
    memo->StartPrint();
    // The first chunk keeps its leading empty line: the memo layout drops it only when told.
    const int first = memo->RyxMemo()->MemoLines() == 5 ? 2 : 1;
    // Room for `first` lines; the height is Top 5 plus at least the design height 20.
    EXPECT_EQ(memo->SpendHeight(FPage, 5 + 4 + first * lh), 5 + std::max(20, first * lh + 4));
    memo->PrintHeight(FPage, 5 + 4 + first * lh, 0);
    EXPECT_EQ(memo->DataRow(), first);
    // SpendHeight of the continuation already moves DataRow: with suppression it skips the two
    // empty lines before "B".
    memo->SpendHeight(FPage, 1000);
    EXPECT_EQ(memo->DataRow(), suppress ? first + 2 : first);
    memo->PrintHeight(FPage, 1000, 0);
    EXPECT_TRUE(memo->EndPrint());
    // The label is freed so the next pass can make a new Memo1.
    memo->Free();
  }
}

} // namespace

namespace {

TEST(JexLabelReportTest, UseDisplayTextPrintsTheFieldsOwnText) {
  datatest::TPinnedSettings settings;
  report_test::TReportFixture f;
  f.Data->FieldDefs()->Add(QStringLiteral("Amount"), ftFloat);
  f.Data->CreateDataSet();
  f.Data->AppendRecord({1234.5});
  f.Data->First();
  dynamic_cast<TNumericField*>(f.Data->FieldByName(QStringLiteral("Amount")))
      ->SetDisplayFormat(QStringLiteral("#,##0.00 'EUR'"));
  TJexDBVar* amount = f.DBVar(QStringLiteral("vAmount"), QStringLiteral("Amount"));
  f.VarLabel(f.Detail, amount, 10);
  // Both labels show the same variable; only the second asks for the field's display text.
  f.VarLabel(f.Detail, amount, 300)->SetUseDisplayText(true);
  const auto pages = f.Run();
  ASSERT_FALSE(pages.empty());
  // Without UseDisplayText the value prints plainly as 1234.5; with it, in the field's format.
  EXPECT_EQ(report_test::Texts(pages.front()), QStringList({"1234.5", "1,234.50 EUR"}));
}

} // namespace
