// The labels' cells of RTF output: each label defines a tab stop in the paragraph of its row and
// writes its text after a tab; a memo writes one laid-out line per row, one cell per
// tab-separated part. Tab positions are twips (1440 an inch) from the band's left edge.
#include "ryxcore/report/JexCtrl.h"

#include "ryxcore/output/RyxMemoU.h"
#include "ryxcore/report/JexRep.h"
#include "ryxcore/report/JexRtf.h"

#include "platform/graphics/GraphicsObjects.h"
#include "platform/rtl/Numbers.h"

#include <algorithm>

using namespace platform;

namespace ryx {

namespace {

// X band pixels at Resolution pixels per inch, in twips.
int Twips(double X, int Resolution) {
  if (Resolution <= 0) return 0;
  return static_cast<int>(Round(X / Resolution * 1440));
}

TJexTabAlignment TabAlignment(TJexHorizontalAlign Align) {
  switch (Align) {
  case laCenter:
    return ryx::taCenter;
  case laRight:
    return ryx::taRight;
  case laLeft:
    break;
  }
  return ryx::taLeft;
}

// The report's resolution, which tab stops of single-line cells are measured in.
int PageResolution(const TJexLabel& Label) {
  if (const TJexPage* page = Label.getpage()) return page->getppi();
  return Label.PixelsPerInch();
}

// The laid-out lines of a memo that RTF output writes, one a row.
int MemoLineCount(TRyxMemo& Memo) {
  return std::min(Memo.MemoLines(), static_cast<int>(Memo.MemoStrings()->Count()));
}

// Selects a copy of Font without underline on the writer, so that the tab is never underlined.
class TTabFont {
public:
  TTabFont(TJexRtfFile& Rtf, TFont* Font) {
    FCopy.Assign(Font);
    TFontStyles style = FCopy.Style();
    style.Exclude(fsUnderline);
    FCopy.SetStyle(style);
    Rtf.SetFont(&FCopy);
  }

private:
  TFont FCopy;
};

} // namespace

void TJexLabel::DefineCellTab(TJexRtfFile* rtf) {
  int anchor = Left();
  if (AlignHorizontal() == laCenter) anchor = Left() + Width() / 2;
  if (AlignHorizontal() == laRight) anchor = Left() + Width();
  rtf->DefineTab(Twips(anchor, PageResolution(*this)), TabAlignment(AlignHorizontal()));
}

void TJexLabel::WriteCell(TJexRtfFile* rtf, const QString& Text) {
  TTabFont tabFont(*rtf, Font());
  rtf->Tab();
  rtf->SetFont(Font());
  rtf->TextOut(Text);
}

void TJexLabel::PrintTab(TJexPage* oPage, TJexRtfFile* rtf, int PrintRow) {
  (void)oPage;
  if (GetPrintOk() && PrintRow == Row() && RtfPrint()) DefineCellTab(rtf);
}

void TJexLabel::PrintCell(TJexRtfFile* rtf, int PrintRow, const std::function<QString()>& Text) {
  if (!GetPrintOk()) return;
  if (!RtfPrint()) {
    SetEndPrint(true);
    return;
  }
  if (PrintRow != Row()) return;
  DoBeforePrint();
  WriteCell(rtf, Text());
  DoAfterPrint();
  SetEndPrint(true);
}

void TJexLabel::PrintRtf(TJexPage* oPage, TJexRtfFile* rtf, int PrintRow) {
  (void)oPage;
  PrintCell(rtf, PrintRow, [this] { return GetDataNow(); });
}

int TJexLabel::RtfLastRow() {
  return Row();
}

int TJexTVLabel::RtfLastRow() {
  if (!IsMemo()) return Row();
  UpdateMemo();
  return Row() + std::max(MemoLineCount(*RyxMemo()), 1) - 1;
}

void TJexTVLabel::PrintTab(TJexPage* oPage, TJexRtfFile* rtf, int PrintRow) {
  (void)oPage;
  if (!RtfPrint() || !GetPrintOk() || PrintRow < Row()) return;
  if (!IsMemo()) {
    if (PrintRow == Row()) DefineCellTab(rtf);
    return;
  }
  // Every row writes a line of the layout StartPrint made for this print of the band: laying
  // the text out again for every row would cost the square of a long memo's length.
  TRyxMemo& memo = *RyxMemo();
  const int k = PrintRow - Row();
  if (k >= memo.MemoLines() || k >= memo.MemoStrings()->Count()) return;
  memo.ParseString(memo.MemoStrings()->Strings(k));
  const auto& parts = memo.Parts();
  const int bm = BorderMargin();
  const TJexTabAlignment alignment = TabAlignment(AlignHorizontal());
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const TRyxTabStringPos& part = *parts[i];
    int x = 0;
    switch (AlignHorizontal()) {
    case laLeft:
      x = XPos() + bm + part.Pos;
      break;
    case laCenter:
      x = parts.size() == 1 ? Left() + Width() / 2 : Left() + bm + part.Pos + part.Width / 2;
      break;
    case laRight:
      x = i + 1 == parts.size() ? XPos() - bm : XPos() + part.Pos + part.Width - bm - Width();
      break;
    }
    rtf->DefineTab(Twips(x, PixelsPerInch()), alignment);
  }
}

void TJexTVLabel::PrintRtf(TJexPage* oPage, TJexRtfFile* rtf, int PrintRow) {
  (void)oPage;
  if (!RtfPrint() || !GetPrintOk()) return;
  DoBeforePrint();
  if (!IsMemo()) {
    if (PrintRow != Row()) return;
    DoBeforePrint();
    bool isDBText = false;
    QString text = DBDisplayText(isDBText);
    if (!isDBText) text = GetDataNow();
    WriteCell(rtf, text);
    DoAfterPrint();
    SetEndPrint(true);
    return;
  }
  // The layout StartPrint made, as in PrintTab.
  TRyxMemo& memo = *RyxMemo();
  const int lines = MemoLineCount(memo);
  if (lines <= 0) {
    SetEndPrint(true);
    return;
  }
  const int k = PrintRow - Row();
  if (k < 0 || k >= lines) return;
  DoBeforePrint();
  memo.ParseString(memo.MemoStrings()->Strings(k));
  {
    TTabFont tabFont(*rtf, Font());
    for (const auto& part : memo.Parts()) {
      rtf->Tab();
      rtf->SetFont(Font());
      rtf->TextOut(part->Text);
    }
  }
  DoAfterPrint();
  if (k == lines - 1) SetEndPrint(true);
}

} // namespace ryx
