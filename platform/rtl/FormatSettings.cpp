// The process-wide default format settings.
#include "platform/rtl/FormatSettings.h"

namespace platform {

TFormatSettings& DefaultFormatSettings() {
  static TFormatSettings settings;
  return settings;
}

} // namespace platform
