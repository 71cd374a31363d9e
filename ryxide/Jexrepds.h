// The design overlay of a report being designed: tool buttons (minimise, select the group page,
// Band Manager, Data Control, FAST labels, run, the two design reports), four label-alignment
// buttons, a horizontal ruler above the page and a column of band rulers left of it, all child
// controls of the report without owner (never written to the form file). It is the report's
// design object: the engine reaches the design tools through its operations. Positions and sizes
// are in px.
#pragma once

#include "platform/forms/Buttons.h"
#include "ryxcore/report/JexRep.h"
#include "ryxcore/report/JexUtil.h"

namespace ryx {

class TRyxDropLabels;

class TJexReportDesign : public TJexRptDsgn {
  RYX_CLASS(TJexReportDesign, TJexRptDsgn)
public:
  TJexReportDesign() = default;
  explicit TJexReportDesign(TJexReport* r);
  ~TJexReportDesign() override;

  void RepositionButtons() override;
  void SetMinMax() override;
  void CreatePageManager() override;
  void RedrawRuler() override;
  void RulerXY(int x, int y) override;
  void RulerUpdate() override;
  void RulerInvalid() override;
  // True when Src is the FAST Label Utility's variable list.
  bool JexDropOK(platform::TObject* src) override;
  // A drop of the FAST Label Utility's variables onto the band Sender at (x, y) (band px).
  void JexDroplabels(platform::TObject* src, platform::TObject* Sender, int x, int y) override;

  void AlignMouseUp(platform::TObject* Sender, platform::TMouseButton Button,
                    platform::TShiftState Shift, int X, int Y);
  void MinMaxMouseUp(platform::TObject* Sender, platform::TMouseButton Button,
                     platform::TShiftState Shift, int X, int Y);
  void PageManMouseUp(platform::TObject* Sender, platform::TMouseButton Button,
                      platform::TShiftState Shift, int X, int Y);
  void AutoLabelMouseUp(platform::TObject* Sender, platform::TMouseButton Button,
                        platform::TShiftState Shift, int X, int Y);
  void DataMouseUp(platform::TObject* Sender, platform::TMouseButton Button,
                   platform::TShiftState Shift, int X, int Y);
  void ReportMouseUp(platform::TObject* Sender, platform::TMouseButton Button,
                     platform::TShiftState Shift, int X, int Y);
  void SelectButtonMouseUp(platform::TObject* Sender, platform::TMouseButton Button,
                           platform::TShiftState Shift, int X, int Y);
  void RunButtonMouseUp(platform::TObject* Sender, platform::TMouseButton Button,
                        platform::TShiftState Shift, int X, int Y);

  // What "Fast" does: shows the report's FAST Label Utility (made on first use) with the page's
  // variables, in place of another report's.
  void ShowFastLabels();

  TJexReport* Report() const { return FRep; }
  platform::TSpeedButton* MinMaxButton() const { return FMinMaxButton.Get(); }
  platform::TSpeedButton* SelectButton() const { return FSelectButton.Get(); }
  platform::TSpeedButton* PageManButton() const { return FPageManButton.Get(); }
  platform::TSpeedButton* DataButton() const { return FDataButton.Get(); }
  platform::TSpeedButton* AutoLabelButton() const { return FAutoLabelButton.Get(); }
  platform::TSpeedButton* RunButton() const { return FRunButton.Get(); }
  platform::TSpeedButton* Rep1Button() const { return FRep1Button.Get(); }
  platform::TSpeedButton* Rep2Button() const { return FRep2Button.Get(); }
  platform::TSpeedButton* LeftAlignButton() const { return FLeftAlignButton.Get(); }
  platform::TSpeedButton* CenterAlignButton() const { return FCenterAlignButton.Get(); }
  platform::TSpeedButton* RightAlignButton() const { return FRightAlignButton.Get(); }
  platform::TSpeedButton* PageCenterButton() const { return FPageCenterButton.Get(); }
  TJexRuler* TopRuler() const { return FTopRuler.Get(); }
  TJexRulerContainer* LeftRuler() const { return FLeftRuler.Get(); }
  // The FAST Label Utility, made on the first press of "Fast"; null before.
  TRyxDropLabels* DropForm() const { return FDropForm.Get(); }

private:
  platform::TSpeedButton* MakeButton(const QString& Caption, const QString& Glyph,
                                     const QString& Hint, int Left, int Top, int Width, int Height,
                                     platform::TMouseEvent Handler);

  platform::TComponentRef<platform::TSpeedButton> FLeftAlignButton;
  platform::TComponentRef<platform::TSpeedButton> FCenterAlignButton;
  platform::TComponentRef<platform::TSpeedButton> FRightAlignButton;
  platform::TComponentRef<platform::TSpeedButton> FPageCenterButton;
  platform::TComponentRef<platform::TSpeedButton> FMinMaxButton;
  platform::TComponentRef<platform::TSpeedButton> FPageManButton;
  platform::TComponentRef<platform::TSpeedButton> FAutoLabelButton;
  platform::TComponentRef<platform::TSpeedButton> FRunButton;
  platform::TComponentRef<platform::TSpeedButton> FSelectButton;
  platform::TComponentRef<platform::TSpeedButton> FDataButton;
  platform::TComponentRef<platform::TSpeedButton> FRep1Button;
  platform::TComponentRef<platform::TSpeedButton> FRep2Button;
  platform::TComponentRef<TJexRuler> FTopRuler;
  platform::TComponentRef<TJexRulerContainer> FLeftRuler;
  platform::TComponentRef<TRyxDropLabels> FDropForm;
  TJexReport* FRep = nullptr;
};

// The design hook: makes the design object of R and stores it in the report.
void JexRepDesign(TJexReport* R);

// The designer shows the module Root now (null: none): a FAST Label Utility open for another
// module's report goes, and the window follows to the first report of Root that has a page.
void RyxFollowShownModule(platform::TComponent* Root);

// The unit's initialisation (first call only): installs JexRepDesign as the report engine's
// JexDesignCreate.
void InitializeJexrepds();

// The tool-button pictures drawn by the package: "JEXGLASSES" (24 x 24 px), "JEXLEFTALIGN",
// "JEXCENTERALIGN", "JEXRIGHTALIGN", "JEXPAGECENTER" (14 x 14 px); null for other names.
QImage JexrepdsGlyph(const QString& Name);

} // namespace ryx
