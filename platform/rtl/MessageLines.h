// The lines a program writes to its terminal or its log (stderr): errors and warnings that may
// quote a form's text (an SQL statement, a table or file name, a picture's reference). Such text
// comes from whoever wrote the form: its control characters are shown by their codes, so that it
// can neither start a line of its own nor move the cursor, clear the screen, set the window's
// title or rewrite a line written before.
#pragma once

#include <QString>
#include <cstdio>

namespace platform {

// A character as messages name it: "U+" and its code in at least four upper-case hexadecimal
// digits ("U+001B").
QString CharacterCode(char32_t C);

// Text with every control character (U+0000 to U+001F, U+007F to U+009F) replaced by its
// CharacterCode.
QString EscapeControlCharacters(const QString& Text);

// Writes Line, its control characters escaped, and a line break to Stream (stderr, or stdout for
// what a command reports having done) at once.
void WriteMessageLine(const QString& Line, std::FILE* Stream = stderr);

} // namespace platform
