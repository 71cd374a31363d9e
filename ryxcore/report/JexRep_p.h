// Private helpers shared by the report engine's implementation files.
#pragma once

#include "platform/rtl/Exceptions.h"

#include <QString>
#include <exception>

namespace ryx {

// A refusal to start a run that reaches the caller of Run (printer busy, no output).
class EJexRunRefused : public platform::Exception {
public:
  using Exception::Exception;
};

// Why a run cannot start without a display where a person sees its windows.
inline constexpr char SJexCannotAskDestination[] =
    "Cannot ask where to print the report: there is no display to show the question on (set "
    "Prompt to false, or answer it in OnPromptPrint or CustomPrompt)";
inline constexpr char SJexCannotAskRtfFile[] =
    "Cannot ask where to write the report's RTF document: there is no display to show the "
    "question on";
inline constexpr char SJexCannotShowModalPreview[] =
    "Cannot show the report's modal preview: there is no display to show it on (choose another "
    "destination or a non-modal preview)";

// The RTF document of a page that names none.
inline constexpr char SJexDefaultRtfFile[] = "RyxRtf.rtf";

// The text of any exception.
inline QString ErrorText(const std::exception& e) {
  if (auto* ex = dynamic_cast<const platform::Exception*>(&e)) return ex->Message();
  return QString::fromUtf8(e.what());
}

inline bool IsAbort(const std::exception& e) {
  return dynamic_cast<const platform::EAbort*>(&e) != nullptr;
}

} // namespace ryx
