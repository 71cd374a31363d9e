// The Data Control Center's help window and its text.
#include "ryxide/jexvhelp.h"
#include "ryxide/RyxideForms_p.h"

#include "platform/forms/Edits.h"
#include "platform/forms/ExtCtrls.h"
#include "platform/forms/StdCtrls.h"
#include "platform/graphics/GraphicsObjects.h"

#include <QStringList>

namespace ryx {

namespace {

// The sections of the help text: a heading (underlined by hyphens when shown) and its lines.
struct THelpSection {
  // The section's title; HelpText puts a row of hyphens of the same length under it.
  const char* Heading;
  // Lines separated by '\n'; HelpText splits on them, so each one becomes its own line in the
  // memo.
  const char* Body;
};

constexpr const char* HelpTitle = "Data Cotrol Center Help";

// The help text shows the sections in this array's order.
constexpr THelpSection HelpSections[] = {
    {"General Tips:",
     "Most of the work here is done with drag and drop: drag variables and fields from one\n"
     "list to another.\n"
     "Right-click every list and the guide grid: each has a menu with its options."},
    {"Overview",
     "This form controls the variables of the report page: the data source guides, the\n"
     "automatic database variables of each guide, and the expression, total and persistent\n"
     "database variables.\n"
     "Drag a variable to the total list to make a total variable of it."},
    {"Automatic Database Variables",
     "A guide keeps one variable for every field of a visible data source.\n"
     "The variables of the selected guide are shown in the Available and Variables lists.\n"
     "To undefine a variable, first turn the guide's automatic creation off.\n"
     "Select Unused and the Optimize button reduce the overhead of variables nobody uses."},
    {"DataSourceGuides",
     "Each guide has an automatic creation switch and an update level.\n"
     "Its variables always take the guide's update level.\n"
     "When more than 100 variables are missing, automatic creation is turned off.\n"
     "Guides can be deleted and added again from the menu of the grid."},
    {"Expression Variables", "Add an expression variable of a type from the list's menu.\n"
                             "The list shows the name of the OnGetData handler of each variable."},
    {"Total Variables", "Drag an expression or database variable onto the total list to total it.\n"
                        "The total takes the update level of its variable."},
    {"Manual (Persistent) DB Variables",
     "Use these for queries whose fields change, so the variables stay defined.\n"
     "Add them from the list's menu or by dragging from the field lists."},
    {"Optimize Button",
     "Removes the guides and automatic variables that are not used; use it last.\n"
     "Variables used only in code are not detected: define those again afterwards."},
    {"Zoom Buttons", "A zoom button makes its list grow while the others shrink to a fixed size.\n"
                     "The \"-\" glyph restores the lists."},
    {"Special Notations",
     "A green \">\" marks a variable that is known to be used.\n"
     "A red \"*\" marks update levels that may not match, typically a total whose level\n"
     "differs from the level of its variable."},
};

} // namespace

// Gives the window a name not yet used among AOwner's components, then builds a bottom panel
// holding the Exit button and a client-filling memo with the help text. Last, it calls FormCreate
// to size the window.
TJexVarHelp::TJexVarHelp(platform::TComponent* AOwner) : platform::TForm(AOwner) {
  SetName(ideforms::UniqueFormName(AOwner, QStringLiteral("JexVarHelp")));
  SetCaption(QStringLiteral("Help for Data Control"));
  SetPosition(platform::poScreenCenter);
  SetScaled(false);
  // These bounds are only a starting size: FormCreate sets the client width and height again.
  SetBounds(0, 0, 660, 480);

  FPanel1 = Create<platform::TPanel>(this);
  FPanel1->SetName(QStringLiteral("Panel1"));
  FPanel1->SetParent(this);
  FPanel1->SetAlign(platform::alBottom);
  FPanel1->SetHeight(41);
  FPanel1->SetCaption(QString());
  FExitButton = Create<platform::TButton>(this);
  FExitButton->SetName(QStringLiteral("ExitButton"));
  FExitButton->SetParent(FPanel1);
  FExitButton->SetBounds(580, 9, 73, 23);
  FExitButton->SetCaption(QStringLiteral("E&xit"));
  // Default and Cancel together let both Enter and Esc run ExitButtonClick.
  FExitButton->SetDefault(true);
  FExitButton->SetCancel(true);
  FExitButton->OnClick = platform::TNotifyEvent(this, &TJexVarHelp::ExitButtonClick);

  FMemo1 = Create<platform::TMemo>(this);
  FMemo1->SetName(QStringLiteral("Memo1"));
  FMemo1->SetParent(this);
  FMemo1->SetAlign(platform::alClient);
  FMemo1->Font()->SetName(QStringLiteral("Courier New"));
  FMemo1->Font()->SetHeight(-11);
  FMemo1->Font()->SetColor(platform::clBlack);
  FMemo1->SetScrollBars(platform::ssVertical);
  FMemo1->SetReadOnly(true);
  // With word wrap off, the memo keeps HelpText's own line breaks, and the monospaced font keeps
  // each hyphen row as wide as its heading.
  FMemo1->SetWordWrap(false);
  FMemo1->SetText(HelpText());

  // FormCreate reads the Exit button's position, so it must run after the button is created and
  // placed.
  FormCreate(this);
}

void TJexVarHelp::FormCreate(platform::TObject*) {
  // With the button at left 580 and 73 wide, the client width becomes 580 + 73 + 10 = 663.
  SetClientWidth(FExitButton->Left() + FExitButton->Width() + 10);
  SetClientHeight(440);
  // Above 96 pixels per inch, both the form and the memo use 7-point text, and the client width
  // grows from 663 to 733.
  if (platform::Screen()->PixelsPerInch() > 96) {
    Font()->SetSize(7);
    FMemo1->Font()->SetSize(7);
    SetClientWidth(ClientWidth() + 70);
  }
}

void TJexVarHelp::ExitButtonClick(platform::TObject*) {
  Close();
}

QString TJexVarHelp::HelpText() {
  // The title comes first, followed by one blank line.
  QStringList lines{QString::fromLatin1(HelpTitle), QString()};
  for (const THelpSection& section : HelpSections) {
    const QString heading = QString::fromLatin1(section.Heading);
    // A heading such as "Overview" (8 characters) gets "--------" underneath.
    lines << heading << QString(heading.size(), QLatin1Char('-'));
    lines << QString::fromLatin1(section.Body).split(QLatin1Char('\n'));
    // Each section ends with a blank line, so the joined text also ends with a line break.
    lines << QString();
  }
  // Lines are joined with '\n' only; the memo's SetText turns them back into separate lines.
  return lines.join(QLatin1Char('\n'));
}

} // namespace ryx
