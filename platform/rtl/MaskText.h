// Edit masks: the mask language that shapes text typed into a field, used here to show a field's
// stored value through its mask. A mask has up to three fields separated by ';':
//   1. the mask proper:
//        !        blanks for missing characters go in front (without it: at the end)
//        >  <     upper / lower case for the characters that follow; <> no case change
//        \x       x is a literal
//        L l A a C c 0 9 #   one character of the value each (letter, alphanumeric, any, digit,
//                 digit or sign; upper case = required, lower case = optional)
//        : /      the settings' TimeSeparator / DateSeparator
//        _        a blank
//        anything else is a literal, shown as written
//   2. '0' when the stored value holds only the entered characters (the literals are not saved);
//      anything else (or no field) when the value holds the literals too;
//   3. the character an edit control shows for a character not yet entered (default '_').
// A literal ';' in the mask proper is written "\;".
#pragma once

#include "platform/rtl/FormatSettings.h"

#include <QChar>
#include <QString>

namespace platform {

constexpr QChar DefaultMaskBlank = QLatin1Char('_');

// Index of the ';' that ends the mask proper, -1 when the mask has a single field.
qsizetype MaskGetFldSeparator(const QString& editMask);
// False only when the second field is '0'.
bool MaskGetMaskSave(const QString& editMask);
// The third field's character, DefaultMaskBlank when there is none.
QChar MaskGetMaskBlank(const QString& editMask);

// Value shown through EditMask: the mask's literals placed around the value's characters, case
// applied, and positions the value does not fill shown as blanks (at the front under '!', else
// at the end). Characters beyond what the mask takes are kept, after the text (before it
// under '!'). An empty mask leaves the value as it is.
QString FormatMaskText(const QString& editMask, const QString& value,
                       const TFormatSettings& settings);
QString FormatMaskText(const QString& editMask, const QString& value);

} // namespace platform
