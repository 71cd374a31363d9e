// The non-drawing helpers of the output engine: the chunked pointer list of page offsets, the
// placeable-metafile header, small string helpers, temporary file names, integer-to-text, the
// form-name lookup, the ancestor test of the designer and the three-way abort question.
#include "ryxcore/output/RyxUtil.h"

#include "platform/forms/Forms.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/Lists.h"
#include "platform/rtl/Streams.h"
#include "ryxcore/resources/RyxConsts.h"

#include <QFile>
#include <QtEndian>
#include <array>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace ryx {

namespace {

constexpr QChar Blank = QLatin1Char(' ');

// The classic form names; index + 1 is the paper code of the same paper.
constexpr std::array<const char*, 26> FormNames = {
    "LETTER", "LETTERSMALL", "TABLOID", "LEDGER", "LEGAL", "STATEMENT", "EXECUTIVE",
    "A3",     "A4",          "A4SMALL", "A5",     "B4",    "B5",        "FOLIO",
    "QUARTO", "10X14",       "11X17",   "NOTE",   "ENV_9", "ENV_10",    "ENV_11",
    "ENV_12", "ENV_14",      "CSHEET",  "DSHEET", "ESHEET"};

} // namespace

// ---------------------------------------------------------------------------------------------
// TRyxList

TRyxList::TRyxList() = default;

TRyxList::~TRyxList() {
  Clear();
}

int TRyxList::Add(void* Item) {
  ++FCount;
  if (static_cast<std::int64_t>(FLists.size()) * ChunkSize < FCount) {
    auto chunk = std::make_unique<platform::TList>();
    chunk->SetCapacity(ChunkSize);
    FLists.push_back(std::move(chunk));
  }
  FLists.back()->Add(Item);
  return FCount - 1;
}

void* TRyxList::Items(int Index) const {
  if (Index < 0 || Index >= FCount) platform::ListIndexError(Index);
  return FLists[static_cast<size_t>(Index / ChunkSize)]->Items(Index % ChunkSize);
}

void TRyxList::Clear() {
  FLists.clear();
  FCount = 0;
}

// ---------------------------------------------------------------------------------------------
// Placeable metafiles

bool RyxIsPlaceableMetaFile(platform::TStream& Stream) {
  Stream.Seek(0, platform::soBeginning);
  std::array<unsigned char, sizeof(TRyxPlaceMetaHeader)> bytes{};
  if (Stream.Read(bytes.data(), bytes.size()) != static_cast<std::int64_t>(bytes.size()))
    return false;
  return qFromLittleEndian<std::uint32_t>(bytes.data()) == RyxPlaceHeadKey;
}

void RyxFillPlaceHead(TRyxPlaceMetaHeader& Header) {
  Header.Key = RyxPlaceHeadKey;
  Header.Hmf = 0;
  Header.Reserved = 0;
  const std::array<std::uint16_t, 10> words = {static_cast<std::uint16_t>(Header.Key & 0xFFFF),
                                               static_cast<std::uint16_t>(Header.Key >> 16),
                                               static_cast<std::uint16_t>(Header.Hmf),
                                               static_cast<std::uint16_t>(Header.BBox[0]),
                                               static_cast<std::uint16_t>(Header.BBox[1]),
                                               static_cast<std::uint16_t>(Header.BBox[2]),
                                               static_cast<std::uint16_t>(Header.BBox[3]),
                                               Header.Inch,
                                               static_cast<std::uint16_t>(Header.Reserved & 0xFFFF),
                                               static_cast<std::uint16_t>(Header.Reserved >> 16)};
  std::uint16_t sum = 0;
  for (const std::uint16_t word : words)
    sum ^= word;
  Header.CheckSum = sum;
}

// ---------------------------------------------------------------------------------------------
// Strings and numbers

QChar* RyxStrToPChar(QString& S) {
  return S.data(); // detaches; the characters are followed by a NUL
}

bool RyxIsPCharEqual(const void* P1, const void* P2, int Len) {
  return Len <= 0 || std::memcmp(P1, P2, static_cast<size_t>(Len)) == 0;
}

bool RyxEmpty(const QString& S) {
  return std::all_of(S.begin(), S.end(), [](QChar C) { return C == Blank; });
}

QString RyxRightTrim(const QString& S) {
  qsizetype end = S.size();
  while (end > 0 && S[end - 1] == Blank)
    --end;
  return S.left(end);
}

QString RyxIntToStr(int Value) {
  // The magnitude in 64 bits, so that the lowest integer has one too.
  std::int64_t magnitude = Value < 0 ? -static_cast<std::int64_t>(Value) : Value;
  std::array<char16_t, 12> digits{};
  size_t n = digits.size();
  do {
    digits[--n] = static_cast<char16_t>(u'0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude > 0);
  if (Value < 0) digits[--n] = u'-';
  return QString(reinterpret_cast<const QChar*>(digits.data() + n),
                 static_cast<qsizetype>(digits.size() - n));
}

int RyxGetForm(const QString& Name) {
  const QString upper = Name.toUpper();
  for (size_t i = 0; i < FormNames.size(); ++i)
    if (upper == QLatin1String(FormNames[i])) return static_cast<int>(i);
  return -1;
}

// ---------------------------------------------------------------------------------------------
// Temporary files

QString RyxGetTempFile(const QString& Prefix) {
  // The name is made and the file created in one step (mode 0600), so no other process can
  // take the name between the choice and the creation. A path separator would leave the
  // temporary folder; it stands as an ordinary character instead.
  QString prefix = Prefix;
  prefix.replace(QLatin1Char('/'), QLatin1Char('_'));
  platform::TTempFile file = platform::CreateTempFile(prefix);
  file.Stream.reset(); // closed: the callers open the file by its name
  return file.FileName;
}

std::unique_ptr<platform::TFileStream> RyxCreateUnnamedTempFile(const QString& Prefix) {
  return platform::CreateUnnamedTempFile(Prefix);
}

// ---------------------------------------------------------------------------------------------
// Components and questions

bool RyxIsAncestor(const platform::TComponent* Component) {
  return Component && Component->ComponentState().Contains(platform::csAncestor);
}

int RyxAskAbort() {
  const QString text = LoadRyxResString(SRyxAbortYes) + QChar(u'\r') +
                       LoadRyxResString(SRyxAbortNo) + QChar(u'\r') +
                       LoadRyxResString(SRyxAbortCancel);
  return platform::FormApplication()->MessageBox(text, LoadRyxResString(SRyxAbortCaption),
                                                 platform::MB_YESNOCANCEL);
}

} // namespace ryx
