// SVG documents without references outside themselves: read as XML and written again, each
// element with its attributes but the references that leave the document.
#include "platform/graphics/SvgReferences.h"

#include "platform/rtl/MessageLines.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <atomic>
#include <zlib.h>

namespace platform {

namespace {

// How deep "data:" pictures inside pictures are cleaned; a deeper one is dropped.
constexpr int MaxNesting = 4;
// Bytes inflated at a time.
constexpr int InflateChunk = 64 * 1024;
// What Qt's SVG reader decodes of a "data:" reference: the text after the last "base64,".
constexpr QLatin1String Base64Mark("base64,");
constexpr QLatin1String DataScheme("data:");
// The type a cleaned SVG picture inside a picture is given.
constexpr QLatin1String SvgDataPrefix("data:image/svg+xml;base64,");

bool IsGzip(QByteArrayView Data) {
  return Data.size() >= 2 && quint8(Data[0]) == 0x1f && quint8(Data[1]) == 0x8b;
}

// Data (gzip) inflated; an empty Error when it was whole and at most MaxSvgBytes.
QByteArray Inflate(QByteArrayView Data, QString& Error) {
  z_stream stream{};
  // 16 + the largest window: a gzip header and trailer around the deflated data.
  if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) {
    Error = QStringLiteral("cannot inflate the compressed document");
    return {};
  }
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Data.data()));
  stream.avail_in = uInt(Data.size());
  QByteArray out;
  int rc = Z_OK;
  while (rc == Z_OK) {
    if (out.size() >= MaxSvgBytes) {
      Error = QStringLiteral("the compressed document holds more than %1 bytes").arg(MaxSvgBytes);
      break;
    }
    const qsizetype had = out.size();
    out.resize(had + InflateChunk);
    stream.next_out = reinterpret_cast<Bytef*>(out.data() + had);
    stream.avail_out = InflateChunk;
    rc = inflate(&stream, Z_NO_FLUSH);
    out.resize(had + InflateChunk - qsizetype(stream.avail_out));
  }
  inflateEnd(&stream);
  if (Error.isEmpty() && rc != Z_STREAM_END)
    Error = QStringLiteral("the compressed document is damaged or cut short");
  return Error.isEmpty() ? out : QByteArray();
}

bool IsHref(QStringView QualifiedName) {
  const qsizetype colon = QualifiedName.lastIndexOf(u':');
  return QualifiedName.mid(colon + 1).compare(u"href", Qt::CaseInsensitive) == 0;
}

TSvgDocument Clean(QByteArrayView Data, int Nesting);

// Whether Element takes its reference as a picture to read: Qt's reader takes any reference of
// such an element that is not "data" for a file name, "#id" too.
bool ReadsPicture(QStringView Element) {
  const QStringView name = Element.mid(Element.lastIndexOf(u':') + 1);
  return name == u"image" || name == u"feImage";
}

// The value a reference of Element keeps, or a null string when it is dropped (Dropped then names
// it). The value is taken as Qt's reader takes it: exactly as written, blanks included.
QString KeptReference(QStringView Element, const QString& Value, int Nesting,
                      QStringList& Dropped) {
  if (Value.startsWith(u'#') && !ReadsPicture(Element)) return Value;
  if (Value.startsWith(DataScheme)) {
    const qsizetype mark = Value.lastIndexOf(Base64Mark);
    if (mark < 0) return Value; // Qt's reader draws only base64 data
    const QByteArray bytes = QByteArray::fromBase64(Value.mid(mark + Base64Mark.size()).toLatin1());
    if (!IsSvgDocument(bytes)) return Value;
    if (Nesting + 1 < MaxNesting) {
      TSvgDocument inner = Clean(bytes, Nesting + 1);
      Dropped += inner.Dropped;
      if (inner.Error.isEmpty())
        return SvgDataPrefix + QString::fromLatin1(inner.Document.toBase64());
    }
    Dropped << Value.left(SvgDataPrefix.size()) + QStringLiteral("...");
    return {};
  }
  Dropped << Value;
  return {};
}

TSvgDocument Clean(QByteArrayView Data, int Nesting) {
  TSvgDocument result;
  QByteArray plain;
  if (IsGzip(Data)) {
    plain = Inflate(Data, result.Error);
    if (!result.Error.isEmpty()) return result;
  } else {
    plain = Data.toByteArray();
  }
  QXmlStreamReader reader(plain);
  // The names as written, prefixes and namespace declarations included, so that the document
  // is written again as it was.
  reader.setNamespaceProcessing(false);
  QByteArray out;
  QXmlStreamWriter writer(&out);
  while (!reader.atEnd()) {
    switch (reader.readNext()) {
    case QXmlStreamReader::StartDocument:
      writer.writeStartDocument();
      break;
    case QXmlStreamReader::EndDocument:
      writer.writeEndDocument();
      break;
    case QXmlStreamReader::StartElement: {
      writer.writeStartElement(reader.qualifiedName().toString());
      for (const QXmlStreamAttribute& a : reader.attributes()) {
        QString value = a.value().toString();
        if (IsHref(a.qualifiedName()))
          value = KeptReference(reader.qualifiedName(), value, Nesting, result.Dropped);
        if (!value.isNull()) writer.writeAttribute(a.qualifiedName().toString(), value);
      }
      break;
    }
    case QXmlStreamReader::EndElement:
      writer.writeEndElement();
      break;
    case QXmlStreamReader::Characters:
      if (reader.isCDATA())
        writer.writeCDATA(reader.text().toString());
      else
        writer.writeCharacters(reader.text().toString());
      break;
    case QXmlStreamReader::EntityReference:
      // The document type is not written again: an entity it declared becomes its text.
      writer.writeCharacters(reader.text().toString());
      break;
    default:
      // The document type, comments and processing instructions (a style sheet's reference)
      // are left out.
      break;
    }
  }
  if (reader.hasError()) {
    result.Error = QStringLiteral("line %1, column %2: %3")
                       .arg(reader.lineNumber())
                       .arg(reader.columnNumber())
                       .arg(reader.errorString());
    return result;
  }
  result.Document = std::move(out);
  return result;
}

} // namespace

bool IsSvgDocument(QByteArrayView Data) {
  QByteArray bytes = Data.toByteArray();
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  return QImageReader::imageFormat(&buffer).startsWith("svg");
}

TSvgDocument WithoutOutsideReferences(QByteArrayView Data) {
  return Clean(Data, 0);
}

void TellDroppedReference(const QString& Reference) {
  static std::atomic<bool> told = false;
  if (told.exchange(true)) return;
  const QString program = QCoreApplication::applicationName();
  WriteMessageLine((program.isEmpty() ? QString() : program + QStringLiteral(": ")) +
                   QStringLiteral("an SVG picture refers to \"%1\" outside itself; pictures are "
                                  "drawn from their own data only, without it")
                       .arg(Reference));
}

} // namespace platform
