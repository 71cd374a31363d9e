// Message lines for a terminal or a log: control characters escaped.
#include "platform/rtl/MessageLines.h"

#include "platform/rtl/Strings.h"

#include <algorithm>

namespace platform {

// Header promises at least four upper-case hex digits, so U+001B comes out as "U+001B" and not
// "U+1B".
QString CharacterCode(char32_t C) {
  constexpr int CodeDigits = 4;
  return QStringLiteral("U+") + IntToHex(C, CodeDigits);
}

QString EscapeControlCharacters(const QString& Text) {
  const auto control = [](QChar c) { return c.category() == QChar::Other_Control; };
  // Text with no control character is answered as it is, with no copy made.
  if (std::none_of(Text.begin(), Text.end(), control)) return Text;
  QString escaped;
  escaped.reserve(Text.size());
  for (QChar c : Text)
    escaped += control(c) ? CharacterCode(c.unicode()) : QString(c);
  return escaped;
}

void WriteMessageLine(const QString& Line, std::FILE* Stream) {
  // Escaping comes before the '\n' is appended, so that break is the only one the written line can
  // contain.
  const QByteArray bytes = EscapeControlCharacters(Line).toUtf8() + '\n';
  std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), Stream);
  std::fflush(Stream);
}

} // namespace platform
