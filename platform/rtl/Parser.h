// The lexer of the text form format. It turns form text into tokens: identifiers, integers
// (decimal or $hex), floats, strings (quoted runs and #nn character codes joined without blanks,
// 'Line 1'#13#10'Line 2'), binary blocks ({ 0A1B ... }, read on request) and single characters
// (= : . , + [ ] ( ) < > and anything else). Each token knows the line it starts on, so every
// error names the line: "Line 3: identifier expected but '=' found".
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace platform {

enum class TToken {
  EndOfFile,
  Symbol,  // an identifier: letter or '_' followed by letters, digits or '_' (ASCII)
  String,  // quoted runs and #nn codes; TokenString is the decoded text
  Integer, // decimal (optionally negative) or $hex
  Float,   // digits with a fraction or an exponent
  Char     // any other single character; TokenChar says which
};

class TParser {
public:
  // Forms larger than this (in UTF-16 code units) are refused before any parsing.
  static constexpr qsizetype MaxTextLength = qsizetype(64) * 1024 * 1024;

  // The most characters a text value of a form holds (a caption, a line of a list), so that a
  // form cannot make a program lay out text without end; a longer one is refused with its line
  // and Raise (what allows more). A program sets it for the forms it reads.
  static constexpr qsizetype DefaultMaxValueLength = qsizetype(1) << 20;
  static void SetMaxValueLength(qsizetype Characters, const QString& Raise);
  static qsizetype MaxValueLength();
  // The refusal of a text value past MaxValueLength, for the line it starts on.
  [[noreturn]] void ValueTooLong(int line) const;

  // Starts on the first token of Text. A leading byte-order mark is skipped.
  explicit TParser(QString text);

  TToken Token() const { return FToken; }
  // Line of the current token, counted from 1.
  int SourceLine() const { return FTokenLine; }
  // Identifier text, decoded string, or the number's source text.
  const QString& TokenString() const { return FTokenString; }
  QChar TokenChar() const { return FTokenChar; }
  // The value of an Integer token; raises "Invalid property value" when it does not fit 64 bits.
  std::int64_t TokenInt() const;
  // True when the integer token was written in hex ($FF).
  bool TokenIsHex() const { return FTokenHex; }
  // The value of an Integer or Float token.
  double TokenFloat() const;

  // Moves to the next token and returns its kind.
  TToken NextToken();

  bool IsChar(char c) const { return FToken == TToken::Char && FTokenChar == QLatin1Char(c); }
  // True for a Symbol token equal to Symbol, ignoring ASCII case.
  bool TokenSymbolIs(const QString& symbol) const;

  // Checks that the current token is the character C, else raises "'C' expected but ... found".
  void CheckChar(char c) const;
  // Checks that the current token is an identifier, else raises "identifier expected ...".
  void CheckSymbol() const;
  // Checks that the current token is the identifier Symbol (ignoring case).
  void CheckSymbolIs(const QString& symbol) const;

  // The current token as an error message shows it: 'end', '=', end of file.
  QString TokenDescription() const;

  // Raises EReadError "Line N: Message" for the current token's line.
  [[noreturn]] void Error(const QString& message) const;
  [[noreturn]] void ErrorAt(int line, const QString& message) const;
  // Raises "Line N: What expected but <token> found".
  [[noreturn]] void ErrorExpected(const QString& what) const;

  // With the current token '{': reads hex digit pairs (blanks and line breaks between them are
  // allowed) up to the closing '}', then moves to the token after it.
  QByteArray ReadBinary();

private:
  void SkipBlanks();
  void ScanString();
  void ScanNumber();
  QChar Peek(qsizetype ahead = 0) const {
    return FPos + ahead < FText.size() ? FText.at(FPos + ahead) : QChar();
  }
  bool AtEnd() const { return FPos >= FText.size(); }

  QString FText;
  qsizetype FPos = 0;
  int FLine = 1;
  TToken FToken = TToken::EndOfFile;
  int FTokenLine = 1;
  QString FTokenString;
  QChar FTokenChar;
  bool FTokenHex = false;
};

} // namespace platform
