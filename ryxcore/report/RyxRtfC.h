// TJexRichTextLabel: prints the rich text (RTF, or plain text) that a report variable holds,
// typically a database memo or blob field. A TRyxRtfDraw renderer measures how many characters
// fit into the space left on the page; the label prints that range through the page's canvas
// and, with Stretch, continues with the rest on the following pages, one chunk per band print,
// until the text's last character is printed. It takes no part in RTF document output.
//
// Sizes are pixels at the label's resolution (the report's pixels per inch). A chunk is the
// rich text's height plus 2 x BorderMargin above and below and BottomMargin below it.
#pragma once

#include "ryxcore/report/JexCtrl.h"

#include <memory>

namespace ryx {

class TRyxRtfDraw;

class TJexRichTextLabel : public TJexLabel {
  RYX_CLASS(TJexRichTextLabel, TJexLabel)
public:
  // Base defaults, a renderer, BottomMargin 20, SetDefaultFont off.
  explicit TJexRichTextLabel(platform::TComponent* AOwner);
  ~TJexRichTextLabel() override;

  TJexVar* Variable() const { return FVariable.Get(); }
  // Stores the variable and names it in the caption (the design view shows it).
  void SetVariable(TJexVar* Value);
  // Pixels kept free below the text inside the label.
  int BottomMargin() const { return FBottomMargin; }
  void SetBottomMargin(int Value);
  // The label's Font is the rich text's default character format.
  bool SetDefaultFont() const { return FSetDefaultFont; }
  void SetSetDefaultFont(bool Value);
  TRyxRtfDraw* RtfDraw() const { return FRtfDraw.get(); }

  // The variable's name, or "Fill in variable." without a variable.
  QString GetDataNow() override;
  QString GetDisplayText() override;
  void Print(TJexPage* oPage, int Space) override;
  void StartPrint() override;
  int PrintHeight(TJexPage* oPage, int Space, int Taking) override;
  int SpendHeight(TJexPage* oPage, int Space) override;
  // Rich text writes nothing into an RTF document: finished at once.
  void PrintRtf(TJexPage* oPage, TJexRtfFile* rtf, int PrintRow) override;
  void PrintTab(TJexPage* oPage, TJexRtfFile* rtf, int PrintRow) override;
  void PrintLabel(TRyxCanvas& RyxCanvas, const platform::TRect& Rect, int Space) override;

  // Prints the next chunk into Rect (its left and top are where the chunk starts); answers the
  // height used. A continuation chunk (on a fresh page) always takes at least one line, so a
  // line taller than the page still makes progress.
  int PrintMemo(TRyxCanvas& RyxCanvas, const platform::TRect& Rect, int Space);

  static void Publish(platform::TPublisher<TJexRichTextLabel>& P);

protected:
  void Paint() override;
  void Notification(platform::TComponent* AComponent, platform::TOperation Operation) override;
  void DefineProperties(platform::TFiler& Filer) override;

private:
  // Replaces the renderer with a reset one holding Font and the default-font flag.
  void FreshRenderer();
  // Loads the variable's text into the renderer when the variable is active.
  void LoadText();
  // Renderer resolution, font and default-font flag from the label.
  void PrepareRenderer();

  platform::TComponentRef<TJexVar> FVariable;
  std::unique_ptr<TRyxRtfDraw> FRtfDraw;
  int FBottomMargin = 20;
  bool FSetDefaultFont = false;
};

// Registers TJexRichTextLabel with the class registry so form files can name it.
void RegisterRyxRtfCClasses();

} // namespace ryx
