// SVG pictures drawn from their own bytes only. Qt's SVG reader follows a reference of an
// <image> (xlink:href or href) to any file it names, and reads a FIFO until a writer comes; a
// picture that came with a form from elsewhere could so print a file of the user's or hang the
// program. Before such a picture is read, every reference that leaves the document is dropped:
// what stays is a reference within the document ("#id") and a "data:" picture, whose own SVG
// (a picture inside a picture) is cleaned the same way.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

namespace platform {

// The most bytes of an SVG document after a compressed one is inflated.
inline constexpr qsizetype MaxSvgBytes = qsizetype(64) << 20;

// Whether Data is an SVG document as Qt's SVG reader takes one: XML with an <svg> element, or
// such a document compressed with gzip (SVGZ).
bool IsSvgDocument(QByteArrayView Data);

struct TSvgDocument {
  QByteArray Document; // the plain SVG document without outside references; empty on Error
  QStringList Dropped; // the references dropped, in document order
  QString Error;       // why the document cannot be read, else empty
};

// Data (SVG or SVGZ) without its outside references (see above).
TSvgDocument WithoutOutsideReferences(QByteArrayView Data);

// Says on stderr, once in the process, that an SVG picture's reference to Reference was dropped.
void TellDroppedReference(const QString& Reference);

} // namespace platform
