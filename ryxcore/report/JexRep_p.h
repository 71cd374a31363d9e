// Private helpers shared by the report engine's implementation files.
#pragma once

#include "platform/rtl/Component.h"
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
inline constexpr char SJexCannotShowPreview[] =
    "Cannot show the report's preview: there is no display to show it on (choose another "
    "destination, or take the pages in OnPreview or CustomPreview)";
// Windows belong to the application's main thread; a run on another thread shows none.
inline constexpr char SJexCannotAskOffMainThread[] =
    "Cannot ask where to print the report: only the application's main thread shows windows (set "
    "Prompt to false, or answer it in OnPromptPrint or CustomPrompt)";
inline constexpr char SJexCannotShowPreviewOffMainThread[] =
    "Cannot show the report's preview: only the application's main thread shows windows (run "
    "the report to a page file or a printer, or take the pages in OnPreview or CustomPreview)";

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

// Whether a program's own code is calling, not the designer or a form file being read: a refusal
// then is an error that names the objects and says what to call (the designer refuses silently,
// the form reader names the line).
inline bool JexCalledFromCode(const platform::TComponent* Component) {
  const platform::TComponentState state = Component->ComponentState();
  return !state.Contains(platform::csDesigning) && !state.Contains(platform::csReading) &&
         !state.Contains(platform::csLoading);
}

// What an application's handler threw when it is not a std::exception (throw 42).
inline constexpr char SJexForeignException[] =
    "An event handler raised an exception that is not a std::exception";

// The text of the exception being handled, whatever its type: handlers may throw anything.
// Only inside a catch block.
inline QString CurrentErrorText() {
  try {
    throw;
  } catch (const std::exception& e) {
    return ErrorText(e);
  } catch (...) {
    return QString::fromLatin1(SJexForeignException);
  }
}

// Whether the exception being handled is the silent abort. Only inside a catch block.
inline bool CurrentIsAbort() {
  try {
    throw;
  } catch (const platform::EAbort&) {
    return true;
  } catch (...) {
    return false;
  }
}

// Whether this is the thread of the application's windows (the Qt application object's thread;
// any thread when there is no application object yet).
bool JexOnMainThread();

// Lets the message queue run, on the main thread only: a run on another thread has no windows,
// and delivering there the messages of the main thread's windows would run their handlers on
// the wrong thread.
void JexProcessMessages();

// Hands the exception being handled, whatever its type, to the application's exception handler
// (the run goes on). Only inside a catch block.
void HandleCurrentException();

} // namespace ryx
