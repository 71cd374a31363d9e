// Writes the small page files of tests/data/ryx: a sample document of every record, an empty
// one, files of older versions and damaged ones ("bad-" prefix). The tests load them all, and
// the page-file fuzzer starts from them. Usage: MakePageFileFixtures <folder>
#include "tests/ryxcore/output/PageFileSupport.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <cstdio>

namespace {

using namespace pagefile_test;

const QByteArray DefaultBlock = QByteArray::fromHex("6500"
                                                    "10000000"
                                                    "00000100"
                                                    "01000100"
                                                    "06000100"
                                                    "09000100");

bool Write(const QDir& Dir, const QString& Name, const QByteArray& Bytes) {
  QFile file(Dir.filePath(Name));
  if (!file.open(QIODevice::WriteOnly) || file.write(Bytes) != Bytes.size()) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
    return false;
  }
  return true;
}

// A one-page file of an older version with a font, a text and a justified text.
QByteArray OldFile(float Version) {
  TBytes b = AnsiHead(Version, 1, 1, 100, 100, QStringLiteral("Old report"));
  if (Version >= 4.0f)
    b.Raw(DefaultBlock);
  else
    PrinterInfo(b, 1, Version >= 3.0f);
  b.I32(0).I32(0);
  AnsiFont(b, QStringLiteral("Courier New"), 10);
  if (Version >= 4.0f)
    b.Raw(DefaultBlock);
  else
    PrinterInfo(b.U16(100), 1);
  b.U16(5).U16(4).I16(0);
  if (Version >= 4.0f)
    b.U16(21).I16(100).I16(200).I32(5).Raw("Hello");
  else
    b.U16(21).I16(100).I16(200).I16(5).Raw("Hello");
  b.U16(37).I16(100).I16(300).I16(600).I16(350).I16(100).I16(300);
  if (Version >= 4.0f)
    b.I32(5).Raw("a b c");
  else
    b.I16(5).Raw("a b c");
  b.U8(0);
  if (Version > 1.0f) b.I16(100).I16(300).I16(600).I16(350);
  b.U16(6);
  return b.Data;
}

} // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  const QDir dir(QString::fromLocal8Bit(argv[1]));
  ryx::TRyxRyxFile sample;
  RecordSampleDocument(sample);
  const QByteArray sampleBytes = SaveBytes(sample);
  ryx::TRyxRyxFile empty;
  empty.SetPixelsPerInchX(96);
  empty.SetPixelsPerInchY(96);
  empty.BeginDoc();
  empty.EndDoc();
  QByteArray wrongKey = sampleBytes;
  wrongKey[3] = 0;
  QByteArray badIndex = SaveBytes(empty);
  badIndex[217] = 0x7F; // 127 pages in a file that holds one
  const bool ok = Write(dir, QStringLiteral("sample-v5.ryx"), sampleBytes) &&
                  Write(dir, QStringLiteral("empty-v5.ryx"), SaveBytes(empty)) &&
                  Write(dir, QStringLiteral("old-v4.5.ryx"), OldFile(4.5f)) &&
                  Write(dir, QStringLiteral("old-v3.0.ryx"), OldFile(3.0f)) &&
                  Write(dir, QStringLiteral("old-v1.0.ryx"), OldFile(1.0f)) &&
                  Write(dir, QStringLiteral("bad-truncated.ryx"), sampleBytes.left(400)) &&
                  Write(dir, QStringLiteral("bad-key.ryx"), wrongKey) &&
                  Write(dir, QStringLiteral("bad-page-index.ryx"), badIndex);
  return ok ? 0 : 1;
}
