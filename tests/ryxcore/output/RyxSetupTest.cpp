// The printer setup record: flags, comparisons, the printer-setup block (golden bytes and the
// reading rules) and the exchange with the printer.
#include "ryxcore/output/RyxSetup.h"

#include "ryxcore/output/RyxFile.h"
#include "ryxcore/output/RyxStr.h"

#include "ryxcore/output/RyxTypes.h"

#include "platform/rtl/Streams.h"

#include "tests/ryxcore/output/ScriptedPrinterFixture.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace ryx {
namespace {

using namespace platform;
using Bytes = std::vector<unsigned char>;

// Serializes the setup and returns its bytes, which start with the record code (Code101) and are
// followed by the block. WriteToStream must leave the stream at its end.
Bytes Written(const TRyxPrinterSetup& setup) {
  TMemoryStream s;
  setup.WriteToStream(s);
  const auto* p = static_cast<const unsigned char*>(s.Memory());
  EXPECT_EQ(s.Position(), s.Size());
  return Bytes(p, p + s.Size());
}

// A stream holding the bytes, positioned at the start.
std::unique_ptr<TMemoryStream> StreamOf(const Bytes& bytes) {
  // Unlike the writer, this sets the position back to 0, so a read starts at the first byte.
  auto s = std::make_unique<TMemoryStream>();
  s->WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  s->SetPosition(0);
  return s;
}

// L (little-endian) followed by the items.
Bytes Block(const Bytes& items, std::optional<std::int32_t> length = std::nullopt) {
  // The length defaults to the item byte count. Passing one builds blocks whose L disagrees with
  // their items, such as -16 or 100. For example, 16 is written as 10 00 00 00.
  const auto l = static_cast<std::uint32_t>(length.value_or(std::int32_t(items.size())));
  Bytes b{static_cast<unsigned char>(l), static_cast<unsigned char>(l >> 8),
          static_cast<unsigned char>(l >> 16), static_cast<unsigned char>(l >> 24)};
  b.insert(b.end(), items.begin(), items.end());
  return b;
}

Bytes Concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::vector<TRyxPrintSettings> RaisedFlags(const TRyxPrinterSetup& s) {
  // Lists the raised flags in enum order from rpsOrientation to rpsFormName. The tests compare
  // these lists as vectors, so the order matters.
  std::vector<TRyxPrintSettings> out;
  for (int i = rpsOrientation; i <= rpsFormName; ++i)
    if (s.PrintSet(static_cast<TRyxPrintSettings>(i))) out.push_back(TRyxPrintSettings(i));
  return out;
}

// The items a fresh setup always writes. Code101 holds the record code bytes that come before L.
const Bytes AlwaysItems = {0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00,
                           0x06, 0x00, 0x01, 0x00, 0x09, 0x00, 0x01, 0x00};
const Bytes Code101 = {0x65, 0x00};

// ---------------------------------------------------------------------------------------------
// Writing

TEST(RyxPrinterSetupBlock, FreshSetupWritesTheDefaultBlock) {
  // A fresh setup writes 2 bytes of code, 4 bytes of L and 16 bytes of items, 22 in all, and
  // raises no flag.
  TRyxPrinterSetup setup;
  EXPECT_EQ(Written(setup), Concat(Code101, Block(AlwaysItems)));
  EXPECT_EQ(Written(setup).size(), 22u);
  EXPECT_TRUE(RaisedFlags(setup).empty());
}

TEST(RyxPrinterSetupBlock, LengthsAreWrittenInTenthsOfAMillimetre) {
  // Only the last value given to each setter is written. The length and width items sit between
  // the default items in item id order.
  TRyxPrinterSetup setup;
  setup.SetLength(1);
  setup.SetLength(11);
  setup.SetWidth(1);
  setup.SetWidth(8.5);
  const Bytes items = {0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x01, 0x00, 0x02, 0x00,
                       0xEA, 0x0A, 0x00, 0x00, 0x03, 0x00, 0x6F, 0x08, 0x00, 0x00,
                       0x06, 0x00, 0x01, 0x00, 0x09, 0x00, 0x01, 0x00};
  EXPECT_EQ(Written(setup), Concat(Code101, Block(items)));
}

// SetPrintInfo raises every one of the 14 flags, so every item is written. The collation item
// takes a single value byte, and the form name an empty string.
TEST(RyxPrinterSetupBlock, SetPrintInfoRaisesAllFlagsAndWritesEveryItem) {
  TRyxFilePrinterInfo info;
  info.Orientation = 2;
  info.PaperSize = 9;
  info.Length = 11.69;
  info.Width = 8.27;
  info.Scale = 90;
  info.Copies = 3;
  info.Source = 4;
  info.PrintQuality = -3;
  info.Color = 1;
  info.Duplex = 2;
  info.YResolution = 300;
  info.TTOption = 3;
  info.CollatedCopies = 0;
  TRyxPrinterSetup setup;
  setup.SetPrintInfo(info);
  EXPECT_EQ(RaisedFlags(setup).size(), 14u);
  const Bytes items = {
      0x00, 0x00, 0x02, 0x00,             // orientation
      0x01, 0x00, 0x09, 0x00,             // paper
      0x02, 0x00, 0x99, 0x0B, 0x00, 0x00, // length 2969
      0x03, 0x00, 0x35, 0x08, 0x00, 0x00, // width 2101 (2100.58 rounded)
      0x04, 0x00, 0x5A, 0x00,             // scale
      0x05, 0x00, 0x03, 0x00,             // copies
      0x06, 0x00, 0x04, 0x00,             // source
      0x07, 0x00, 0xFD, 0xFF,             // quality -3
      0x08, 0x00, 0x01, 0x00,             // colour
      0x09, 0x00, 0x02, 0x00,             // duplex
      0x0A, 0x00, 0x2C, 0x01,             // y resolution
      0x0B, 0x00, 0x03, 0x00,             // TrueType option
      0x0C, 0x00, 0x00,                   // collation
      0x0D, 0x00, 0x00, 0x00,             // empty form name
  };
  EXPECT_EQ(Written(setup), Concat(Code101, Block(items)));
}

TEST(RyxPrinterSetupBlock, FormNameIsWrittenWhole) {
  TRyxPrinterSetup setup;
  // The name is written in UTF-16 with a byte count: 12 bytes for 6 characters.
  setup.SetFormName("Letter");
  const Bytes name = {0x0D, 0x00, 0x0C, 0x00, 'L', 0, 'e', 0, 't', 0, 't', 0, 'e', 0, 'r', 0};
  const Bytes bytes = Written(setup);
  EXPECT_EQ(bytes, Concat(Code101, Block(Concat(AlwaysItems, name))));

  // The two code bytes are skipped, because ReadFromStream expects to start at L.
  auto s = StreamOf(Bytes(bytes.begin() + 2, bytes.end()));
  TRyxPrinterSetup read;
  EXPECT_TRUE(read.ReadFromStream(*s));
  EXPECT_EQ(read.FormName(), "Letter");
}

TEST(RyxPrinterSetupBlock, LongFormNamesAreCut) {
  // In the second case, 254 x's are followed by one surrogate pair, 256 UTF-16 units in all. Only
  // the 254 x's are written, so the pair is never split.
  struct {
    const char* Name;
    QString FormName;
    int WrittenUnits;
  } const cases[] = {
      {"300 characters", QString(300, u'x'), TRyxPrinterSetup::FormNameMaxChars},
      {"surrogate pair at the limit", QString(254, u'x') + QString::fromUtf8("\xF0\x9F\x98\x80"),
       254},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TRyxPrinterSetup setup;
    setup.SetFormName(c.FormName);
    const Bytes bytes = Written(setup);
    // The offset of the name's byte count: 2 code bytes, 4 bytes of L, the 16 default item bytes
    // and the 2 bytes of the name's id.
    const size_t nameAt = 2 + 4 + AlwaysItems.size() + 2;
    // The byte count is twice the number of UTF-16 units written.
    EXPECT_EQ(bytes[nameAt] | (bytes[nameAt + 1] << 8), 2 * c.WrittenUnits);
    auto s = StreamOf(Bytes(bytes.begin() + 2, bytes.end()));
    TRyxPrinterSetup read;
    read.ReadFromStream(*s);
    EXPECT_EQ(read.FormName(), c.FormName.left(c.WrittenUnits));
  }
}

// ---------------------------------------------------------------------------------------------
// Reading

struct ReadCase {
  const char* Name;
  Bytes Input; // from L on, followed by two bytes of the next record
  bool Result;
  std::vector<TRyxPrintSettings> Flags;
  std::int64_t EndPosition; // -1: just before the next record
  // Runs after the read, to check the values that the flags alone do not show.
  std::function<void(const TRyxPrinterSetup&)> Check;
};

// The first bytes of whatever record follows. A read that stops right before them has used exactly
// the L bytes of the block.
const Bytes Next = {0xAB, 0xCD};

std::vector<ReadCase> ReadCases() {
  // The setup read must still equal a fresh one.
  auto unchanged = [](const TRyxPrinterSetup& s) {
    TRyxPrinterSetup fresh;
    EXPECT_TRUE(s.IsEqual(fresh));
  };
  // An L of 0 or a negative L fails with only L consumed. An unknown item id ends the item reading
  // but still succeeds, skipping to the end of the block. An item or name running past L is
  // dropped. An L past the end of the stream stops at the stream's end, which is 8 here.
  return {
      {"L of 0", Concat(Block({}), AlwaysItems), false, {}, 4, unchanged},
      {"negative L", Concat(Block(AlwaysItems, -16), AlwaysItems), false, {}, 4, unchanged},
      {"default block", Concat(Block(AlwaysItems), Next), true, {}, -1, unchanged},
      {"first id 14",
       Concat(Block({0x0E, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x00}), Next),
       true,
       {},
       -1,
       unchanged},
      {"unknown id after an item",
       Concat(Block({0x00, 0x00, 0x02, 0x00, 0xFF, 0xFF, 0x01, 0x00, 0x05, 0x00}), Next),
       true,
       {rpsOrientation},
       -1,
       [](const TRyxPrinterSetup& s) { EXPECT_EQ(s.Orientation(), 2); }},
      {"changed values raise their flags",
       Concat(Block({0x00, 0x00, 0x02, 0x00, 0x01, 0x00, 0x01, 0x00, 0x03, 0x00, 0x34, 0x08, 0x00,
                     0x00, 0x07, 0x00, 0xFF, 0xFF}),
              Next),
       true,
       {rpsOrientation, rpsPaperWidth, rpsPrintQuality},
       -1,
       [](const TRyxPrinterSetup& s) {
         EXPECT_EQ(s.Orientation(), 2);
         // 2100 tenths of a millimetre read back as 2100 / 254 inches.
         EXPECT_DOUBLE_EQ(s.Width(), 2100 / 254.0);
         // -1 differs from the default, so the quality flag is raised.
         EXPECT_EQ(s.PrintQuality(), -1);
       }},
      {"collation and form name flag whatever they hold",
       Concat(Block({0x0C, 0x00, 0x01, 0x0D, 0x00, 0x00, 0x00}), Next),
       true,
       {rpsCollate, rpsFormName},
       -1,
       [](const TRyxPrinterSetup& s) {
         // A single value byte of 1 reads as true. The form name is flagged even though it is
         // empty.
         EXPECT_TRUE(s.CollatedCopies());
         EXPECT_EQ(s.FormName(), "");
       }},
      {"earlier layout: n characters, n bytes",
       Concat(Block({0x0D, 0x00, 0x06, 0x00, 'L', 0, 'e', 0, 't', 0}), Next),
       true,
       {rpsFormName},
       -1,
       [](const TRyxPrinterSetup& s) { EXPECT_EQ(s.FormName(), "Let"); }},
      {"odd byte count",
       Concat(Block({0x0D, 0x00, 0x05, 0x00, 'L', 0, 'e', 0, 't'}), Next),
       true,
       {rpsFormName},
       -1,
       [](const TRyxPrinterSetup& s) { EXPECT_EQ(s.FormName(), "Le"); }},
      {"form name ends at NUL",
       Concat(Block({0x0D, 0x00, 0x06, 0x00, 'A', 0, 0, 0, 'B', 0}), Next),
       true,
       {rpsFormName},
       -1,
       [](const TRyxPrinterSetup& s) { EXPECT_EQ(s.FormName(), "A"); }},
      {"item running past L is not taken",
       Concat(Block({0x00, 0x00, 0x02, 0x00, 0x01, 0x00, 0x09}, 7), Next),
       true,
       {rpsOrientation},
       -1,
       [](const TRyxPrinterSetup& s) { EXPECT_EQ(s.PaperSize(), 1); }},
      {"form name running past L is not taken",
       Concat(Block({0x0D, 0x00, 0x08, 0x00, 'A', 0, 'B', 0}), Next),
       true,
       {},
       -1,
       unchanged},
      {"L past the end of the stream",
       Block({0x00, 0x00, 0x02, 0x00}, 100),
       true,
       {rpsOrientation},
       8,
       [](const TRyxPrinterSetup& s) { EXPECT_EQ(s.Orientation(), 2); }},
  };
}

TEST(RyxPrinterSetupBlock, ReadRules) {
  for (const auto& c : ReadCases()) {
    SCOPED_TRACE(c.Name);
    // Each case reads from its own stream. The expected end of -1 means the input size minus the
    // two Next bytes.
    auto s = StreamOf(c.Input);
    TRyxPrinterSetup setup;
    EXPECT_EQ(setup.ReadFromStream(*s), c.Result);
    EXPECT_EQ(RaisedFlags(setup), c.Flags);
    const std::int64_t end =
        c.EndPosition >= 0 ? c.EndPosition : static_cast<std::int64_t>(c.Input.size()) - 2;
    EXPECT_EQ(s->Position(), end);
    c.Check(setup);
  }
}

TEST(RyxPrinterSetupBlock, ShortLRaisesAReadError) {
  // Only two bytes where L needs four. This is an EReadError, not a false result.
  auto s = StreamOf({0x10, 0x00});
  TRyxPrinterSetup setup;
  EXPECT_THROW(setup.ReadFromStream(*s), EReadError);
}

TEST(RyxPrinterSetupBlock, RoundTrip) {
  TRyxPrinterSetup source;
  source.SetOrientation(2);
  source.SetPaperSize(256);
  source.SetLength(12.5);
  source.SetWidth(7.5);
  source.SetScale(80);
  source.SetCopies(2);
  source.SetSource(7);
  source.SetPrintQuality(300);
  source.SetColor(1);
  source.SetDuplex(3);
  source.SetYResolution(300);
  source.SetTTOption(4);
  source.SetCollatedCopies(false);
  source.SetFormName(QString::fromUtf8("Übergröße"));
  TMemoryStream s;
  // Two blocks are written back to back. Each read must stop exactly at the next record code, and
  // the last one at the stream's end.
  source.WriteToStream(s);
  source.WriteToStream(s);
  s.SetPosition(0);
  for (int i = 0; i < 2; ++i) {
    std::uint16_t code = 0;
    // The caller reads the record code, and ReadFromStream starts after it.
    s.ReadData(code);
    EXPECT_EQ(code, TRyxPrinterSetup::RecordCode);
    TRyxPrinterSetup read;
    EXPECT_TRUE(read.ReadFromStream(s));
    // A non-ASCII form name survives the UTF-16 round trip.
    EXPECT_TRUE(read.IsEqual(source));
    EXPECT_EQ(RaisedFlags(read).size(), 14u);
  }
  EXPECT_EQ(s.Position(), s.Size());
}

// A block written into a page being recorded reads back from the page file's record stream,
// which then stands after the block.
TEST(RyxPrinterSetupBlock, RoundTripThroughAPageFile) {
  TRyxPrinterSetup source;
  source.SetOrientation(2);
  source.SetCopies(3);
  source.SetLength(14.0);
  source.SetFormName(QStringLiteral("Legal"));
  TRyxRyxFile pageFile;
  pageFile.BeginDoc();
  TRyxStream& stream = *pageFile.Stream();
  // The block's start is taken after BeginDoc, so the test does not depend on what BeginDoc wrote.
  const std::int64_t start = stream.Position();
  source.WriteToRyxFile(pageFile);
  const std::int64_t end = stream.Position();
  // The block is appended at the end of the record stream.
  EXPECT_EQ(end, stream.Size());
  stream.SetPosition(start);
  std::uint16_t code = 0;
  stream.ReadData(code);
  EXPECT_EQ(code, TRyxPrinterSetup::RecordCode);
  TRyxPrinterSetup read;
  // As with streams, the caller takes the code and ReadFromRyxFile reads from L on, leaving the
  // page file's stream after the block.
  EXPECT_TRUE(read.ReadFromRyxFile(pageFile));
  EXPECT_TRUE(read.IsEqual(source));
  EXPECT_EQ(stream.Position(), end);
}

// ---------------------------------------------------------------------------------------------
// Flags and comparison

struct SetterCase {
  const char* Name;
  TRyxPrintSettings Flag;
  // SetSame gives the value a fresh setup already holds, and SetOther a different one.
  std::function<void(TRyxPrinterSetup&)> SetSame;
  std::function<void(TRyxPrinterSetup&)> SetOther;
};

TEST(RyxPrinterSetup, SettersFlagOnlyChanges) {
  // The values in SetSame show the defaults, for example length 11 and width 8.5. Length 11.0001
  // already counts as a change, so the comparison is not made in rounded tenths.
  const SetterCase cases[] = {
      {"orientation", rpsOrientation, [](auto& s) { s.SetOrientation(1); },
       [](auto& s) { s.SetOrientation(2); }},
      {"paper", rpsPaperSize, [](auto& s) { s.SetPaperSize(1); },
       [](auto& s) { s.SetPaperSize(9); }},
      {"length", rpsPaperLength, [](auto& s) { s.SetLength(11.0); },
       [](auto& s) { s.SetLength(11.0001); }},
      {"width", rpsPaperWidth, [](auto& s) { s.SetWidth(8.5); }, [](auto& s) { s.SetWidth(4); }},
      {"scale", rpsScale, [](auto& s) { s.SetScale(100); }, [](auto& s) { s.SetScale(99); }},
      {"copies", rpsCopies, [](auto& s) { s.SetCopies(1); }, [](auto& s) { s.SetCopies(2); }},
      {"source", rpsDefaultSource, [](auto& s) { s.SetSource(1); },
       [](auto& s) { s.SetSource(2); }},
      {"quality", rpsPrintQuality, [](auto& s) { s.SetPrintQuality(-4); },
       [](auto& s) { s.SetPrintQuality(600); }},
      {"colour", rpsColor, [](auto& s) { s.SetColor(2); }, [](auto& s) { s.SetColor(1); }},
      {"duplex", rpsDuplex, [](auto& s) { s.SetDuplex(1); }, [](auto& s) { s.SetDuplex(3); }},
      {"y resolution", rpsYResolution, [](auto& s) { s.SetYResolution(0); },
       [](auto& s) { s.SetYResolution(300); }},
      {"TrueType", rpsTTOption, [](auto& s) { s.SetTTOption(2); },
       [](auto& s) { s.SetTTOption(1); }},
      {"collation", rpsCollate, [](auto& s) { s.SetCollatedCopies(true); },
       [](auto& s) { s.SetCollatedCopies(false); }},
      {"form name", rpsFormName, [](auto& s) { s.SetFormName(""); },
       [](auto& s) { s.SetFormName("a"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TRyxPrinterSetup s;
    c.SetSame(s);
    EXPECT_TRUE(RaisedFlags(s).empty());
    c.SetOther(s);
    EXPECT_EQ(RaisedFlags(s), std::vector<TRyxPrintSettings>{c.Flag});
    // Setting the default value back does not lower a flag. Only ClearSettings does.
    c.SetSame(s); // back to the default value: the flag stays
    EXPECT_EQ(RaisedFlags(s), std::vector<TRyxPrintSettings>{c.Flag});
    s.ClearSettings();
    EXPECT_TRUE(RaisedFlags(s).empty());
  }
}

struct EqualityCase {
  const char* Name;
  std::function<void(TRyxPrinterSetup&)> Change;
  // The expected IsRunningEqual result after Change, while IsEqual is expected false in every
  // case.
  bool RunningEqual;
};

TEST(RyxPrinterSetup, IsEqualAndIsRunningEqual) {
  // Differences in quality, scale, colour, y resolution and TrueType option leave IsRunningEqual
  // true. Every other listed difference makes it false, including a length change of 1e-7 and a
  // form name that differs only in case.
  const EqualityCase cases[] = {
      {"print quality", [](auto& s) { s.SetPrintQuality(-1); }, true},
      {"scale", [](auto& s) { s.SetScale(50); }, true},
      {"colour", [](auto& s) { s.SetColor(1); }, true},
      {"y resolution", [](auto& s) { s.SetYResolution(300); }, true},
      {"TrueType option", [](auto& s) { s.SetTTOption(3); }, true},
      {"orientation", [](auto& s) { s.SetOrientation(2); }, false},
      {"paper", [](auto& s) { s.SetPaperSize(9); }, false},
      {"length", [](auto& s) { s.SetLength(11.0000001); }, false},
      {"width", [](auto& s) { s.SetWidth(8.0); }, false},
      {"copies", [](auto& s) { s.SetCopies(2); }, false},
      {"source", [](auto& s) { s.SetSource(4); }, false},
      {"duplex", [](auto& s) { s.SetDuplex(2); }, false},
      {"collation", [](auto& s) { s.SetCollatedCopies(false); }, false},
      {"form name case", [](auto& s) { s.SetFormName("a4"); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TRyxPrinterSetup a, b;
    a.SetFormName("A4");
    b.SetFormName("A4");
    EXPECT_TRUE(a.IsEqual(b));
    b.ClearSettings(); // flags do not count
    EXPECT_TRUE(a.IsEqual(b));
    c.Change(b);
    EXPECT_FALSE(a.IsEqual(b));
    EXPECT_FALSE(b.IsEqual(a));
    EXPECT_EQ(a.IsRunningEqual(b), c.RunningEqual);
  }
}

TEST(RyxPrinterSetup, PrintInfoConversions) {
  TRyxFilePrinterInfo in;
  in.Orientation = 1;
  in.Scale = 65535; // widened without sign
  in.PrintQuality = -2;
  in.Length = 14;
  in.Width = 8.5;
  in.CollatedCopies = 7; // any non-zero is true
  TRyxPrinterSetup setup;
  setup.SetFormName("Legal");
  setup.SetPrintInfo(in);
  EXPECT_EQ(setup.Scale(), 65535);
  EXPECT_EQ(setup.PrintQuality(), -2);
  EXPECT_EQ(setup.Length(), 14);
  EXPECT_TRUE(setup.CollatedCopies());
  // SetPrintInfo keeps the form name set before it. That earlier SetFormName also raised the form
  // name flag.
  EXPECT_EQ(setup.FormName(), "Legal"); // kept
  EXPECT_TRUE(setup.PrintSet(rpsFormName));

  // 65538 is 65536 + 2, so the low 16 bits give orientation 2.
  setup.SetOrientation(65538); // cut to the low 16 bits
  setup.SetPaperSize(256);
  setup.SetCollatedCopies(false);
  TRyxFilePrinterInfo out;
  setup.GetPrintInfo(out);
  EXPECT_EQ(int(out.Orientation), 2);
  EXPECT_EQ(int(out.PaperSize), 256);
  EXPECT_EQ(int(out.Scale), 65535);
  EXPECT_EQ(int(out.PrintQuality), -2);
  EXPECT_EQ(double(out.Length), 14);
  EXPECT_EQ(int(out.CollatedCopies), 0);
}

TEST(RyxPrinterSetup, AssignCopiesSettingsFlagsAndPrinterSettings) {
  TRyxPrinterSetup source;
  source.SetCopies(3);
  source.SetFormName("A5");
  source.PrinterSettings().SetPSProperty(rpsScale, 75);
  TRyxPrinterSetup target;
  target.SetOrientation(2);
  // Values, flags and printer settings are all taken from the source. The target's own orientation
  // flag is replaced, leaving only copies and form name.
  target.Assign(&source);
  EXPECT_TRUE(target.IsEqual(source));
  EXPECT_EQ(RaisedFlags(target), (std::vector{rpsCopies, rpsFormName}));
  EXPECT_EQ(target.PrinterSettings().GetPSProperty(rpsScale), 75);
  TMemoryStream notASetup;
  // An object that is not a printer setup leaves the target as it was.
  target.Assign(&notASetup);
  EXPECT_TRUE(target.IsEqual(source));
}

TEST(RyxPrinterSetup, CopyToPrinterSettingsHandsOverFlaggedValues) {
  TRyxPrinterSetup setup;
  setup.SetOrientation(2);
  setup.SetLength(8.27); // 2100.58 tenths
  setup.SetCollatedCopies(false);
  setup.SetFormName("A4");
  TRyxPrinterSettings& p = setup.PrinterSettings();
  p.SetPSProperty(rpsCopies, 9);
  // Only flagged settings are handed over. The length is converted to rounded tenths, so 8.27
  // inches becomes 2101.
  setup.CopyToPrinterSettings();
  EXPECT_EQ(p.GetPSProperty(rpsOrientation), 2);
  EXPECT_EQ(p.GetPSProperty(rpsPaperLength), 2101);
  EXPECT_EQ(p.GetPSProperty(rpsCopies), 9); // not flagged in the setup: left as it was
  EXPECT_FALSE(p.PrintSet(rpsPaperSize));
  EXPECT_FALSE(p.PrintSet(rpsCollate)); // collation is never handed over
  EXPECT_EQ(p.FormName(), "A4");
  EXPECT_TRUE(p.PrintSet(rpsFormName));
}

TEST(RyxPrinterSetup, CopyFromPrinterSettingsTakesValuesWithoutFlags) {
  // Length and Width are in tenths of a millimetre, and the wanted values are in inches.
  struct {
    const char* Name;
    int Length, Width;
    double WantLength, WantWidth;
  } const cases[] = {
      {"A4", 2970, 2100, 2970 / 254.0, 2100 / 254.0},
      {"length 0", 0, 2100, 11.0, 8.5},
      {"negative width", 2970, -1, 11.0, 8.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TRyxPrinterSetup setup;
    TRyxPrinterSettings& p = setup.PrinterSettings();
    p.SetPSProperty(rpsOrientation, 2);
    p.SetPSProperty(rpsPaperLength, c.Length);
    p.SetPSProperty(rpsPaperWidth, c.Width);
    p.SetPSProperty(rpsCollate, 0);
    p.SetFormName("Tray form");
    // The values are taken, but no flag is raised, so nothing is marked as changed.
    setup.CopyFromPrinterSettings();
    EXPECT_DOUBLE_EQ(setup.Length(), c.WantLength);
    EXPECT_DOUBLE_EQ(setup.Width(), c.WantWidth);
    EXPECT_EQ(setup.Orientation(), 2);
    // The printer settings' copies value, never set here, comes over as 0.
    EXPECT_EQ(setup.Copies(), 0);
    EXPECT_TRUE(setup.CollatedCopies()); // not taken
    EXPECT_EQ(setup.FormName(), "Tray form");
    EXPECT_TRUE(RaisedFlags(setup).empty());
  }
}

// ---------------------------------------------------------------------------------------------
// With the printer

class RyxPrinterSetupPrinterTest : public testing::ScriptedPrinterTest {};

TEST_F(RyxPrinterSetupPrinterTest, SetDataConfiguresThePrinterAndReadsItBack) {
  // One printer is installed. SetData sends the flagged settings and then reads back what the
  // printer holds. On landscape A4 the length is the short side, 2100 tenths. The readback also
  // gives the form name, 600 dpi and the unprintable margins.
  Install({Office()});
  TRyxPrinterSetup setup;
  setup.SetOrientation(2);
  setup.SetPaperSize(9);
  setup.SetCollatedCopies(false);
  setup.SetData();

  const TDeviceMode dm = Prn().GetDeviceMode();
  EXPECT_EQ(dm.dmOrientation, DMORIENT_LANDSCAPE);
  EXPECT_EQ(dm.dmPaperSize, DMPAPER_A4);
  EXPECT_EQ(dm.dmCollate, DMCOLLATE_TRUE); // the page-file printer collates itself

  EXPECT_DOUBLE_EQ(setup.Length(), 2100 / 254.0);
  EXPECT_DOUBLE_EQ(setup.Width(), 2970 / 254.0);
  EXPECT_EQ(setup.FormName(), "A4");
  EXPECT_EQ(setup.GetXPixels(), 600);
  EXPECT_EQ(setup.GetYPixels(), 600);
  const double margin = 42 / 254.0; // 4.2 mm on every side
  const double pixel = 1 / 600.0;
  EXPECT_NEAR(setup.LeftPrintArea(), margin, pixel);
  EXPECT_NEAR(setup.TopPrintArea(), margin, pixel);
  // The right and bottom margins are allowed two pixels, against one for left and top.
  EXPECT_NEAR(setup.RightPrintArea(), margin, 2 * pixel);
  EXPECT_NEAR(setup.BottomPrintArea(), margin, 2 * pixel);

  // Margins are not settings: not copied, not compared.
  TRyxPrinterSetup copy;
  copy.Assign(&setup);
  EXPECT_EQ(copy.LeftPrintArea(), 0);
  EXPECT_TRUE(copy.IsEqual(setup));
}

// A printer that takes less than was asked (one copy, one side, one bin) does not change what the
// block records: the job settings as asked, a bin and sides left to the printer as 0.
TEST_F(RyxPrinterSetupPrinterTest, TheBlockKeepsTheJobSettingsAsAskedNotAsThePrinterTookThem) {
  // The printer offers one copy, no duplex, no colour and only the automatic bin.
  TScriptedPrinter small = Office(QStringLiteral("Small"));
  small.Caps.MaxCopies = 1;
  small.Caps.Duplex = false;
  small.Caps.Color = false;
  small.Caps.BinList = {{DMBIN_AUTO, StandardBinName(DMBIN_AUTO), QString()}};
  Install({small});
  struct TCase {
    const char* Name;
    int Source, Duplex; // asked; -1: left to the printer
    int Copies;
  };
  constexpr TCase cases[] = {
      {"a bin and two sides the printer lacks", DMBIN_LOWER, DMDUP_VERTICAL, 3},
      {"bin and sides left to the printer", -1, -1, 2},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TRyxPrinterSetup setup;
    setup.SetCopies(c.Copies);
    setup.SetColor(DMCOLOR_COLOR);
    // Raises the colour flag whether or not SetColor changed the value, so colour is both sent and
    // recorded.
    setup.FlagSetting(rpsColor);
    if (c.Source < 0)
      setup.LeaveToPrinter(rpsDefaultSource);
    else
      setup.SetSource(c.Source);
    if (c.Duplex < 0)
      setup.LeaveToPrinter(rpsDuplex);
    else
      setup.SetDuplex(c.Duplex);
    // After SetData, the getters report what the printer took. A block written from a copy must
    // still hold what was asked.
    setup.SetData();
    // The printer's answer: what it took.
    EXPECT_EQ(setup.Copies(), 1);
    EXPECT_EQ(setup.Duplex(), DMDUP_SIMPLEX);
    EXPECT_EQ(setup.Source(), DMBIN_AUTO);
    EXPECT_EQ(setup.Color(), DMCOLOR_MONOCHROME);
    // The record: what was asked, also in a copy.
    TRyxPrinterSetup copy;
    copy.Assign(&setup);
    auto stream = StreamOf(Written(copy));
    std::uint16_t code = 0;
    stream->ReadData(code);
    TRyxPrinterSetup read;
    ASSERT_TRUE(read.ReadFromStream(*stream));
    EXPECT_EQ(read.Copies(), c.Copies);
    EXPECT_EQ(read.Source(), std::max(c.Source, TRyxPrinterSetup::UseCurrentSetting));
    EXPECT_EQ(read.Duplex(), std::max(c.Duplex, TRyxPrinterSetup::UseCurrentSetting));
    EXPECT_EQ(read.Color(), DMCOLOR_COLOR);
  }
}

TEST_F(RyxPrinterSetupPrinterTest, SetDataResetStartsFromTheDriversDefaults) {
  Install({Office()});
  TRyxPrinterSetup first;
  first.SetOrientation(2);
  // The first use takes the driver's defaults, Letter. The device mode is then switched to A5
  // behind the setup's back.
  first.SetData(); // the printer's defaults are taken on first use: Letter
  TDeviceMode a5;
  a5.dmFields = DM_PAPERSIZE;
  a5.dmPaperSize = DMPAPER_A5;
  Prn().SetDeviceMode(a5);

  // Only flagged settings are written: the paper stays, unless the printer is reset first.
  TRyxPrinterSetup keeping;
  keeping.SetOrientation(2);
  // SetData writes only the flagged orientation, so the printer's A5 paper stays.
  keeping.SetData();
  EXPECT_EQ(keeping.PaperSize(), DMPAPER_A5);
  TRyxPrinterSetup resetting;
  resetting.SetOrientation(2);
  // SetDataReset first returns the printer to its driver defaults, so the paper is Letter again
  // and only the orientation is applied.
  resetting.SetDataReset();
  EXPECT_EQ(resetting.PaperSize(), DMPAPER_LETTER);
  EXPECT_EQ(resetting.Orientation(), DMORIENT_LANDSCAPE);
  EXPECT_DOUBLE_EQ(resetting.Length(), 8.5); // landscape Letter
  EXPECT_DOUBLE_EQ(resetting.Width(), 11.0);
}

TEST_F(RyxPrinterSetupPrinterTest, PrinterCountNeedsADefaultPrinter) {
  // Two printers, installed without a default printer. The global count sees both, but the setup
  // reports 0 until a default exists.
  Install({Office(), Office()}, false);
  TRyxPrinterSetup setup;
  EXPECT_EQ(RyxGetPrinterCount(), 2);
  EXPECT_EQ(setup.GetPrinterCount(), 0);
  Install({Office(), Office()});
  EXPECT_EQ(setup.GetPrinterCount(), 2);
}

TEST_F(RyxPrinterSetupPrinterTest, WithoutPrintersOnlyThePrinterSettingsChange) {
  Install({});
  TRyxPrinterSetup setup;
  setup.SetOrientation(2);
  // With no printer, SetDataReset changes only the printer settings. The setup keeps its own
  // values and defaults and gets no margins. Orientation is still flagged and handed over.
  setup.SetDataReset();
  EXPECT_EQ(setup.Orientation(), 2);
  EXPECT_EQ(setup.Length(), 11.0);
  EXPECT_EQ(setup.LeftPrintArea(), 0);
  EXPECT_TRUE(setup.PrinterSettings().PrintSet(rpsOrientation));
  EXPECT_EQ(setup.PrinterSettings().GetPSProperty(rpsOrientation), 2);
  EXPECT_EQ(setup.GetPrinterCount(), 0);
}

} // namespace
} // namespace ryx
