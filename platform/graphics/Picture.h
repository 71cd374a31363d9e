// TPicture: a holder of one graphic of any kind, recognising the kind of a file by its first
// bytes: "BM" a bitmap, an enhanced-metafile header (type 1, " EMF" at offset 40) or a
// placeable-metafile key a metafile, an icon directory (0, 1) an icon, and PNG, GIF and JPEG
// signatures their raster kinds; anything else is offered to Qt's image readers.
#pragma once

#include "platform/graphics/Graphic.h"
#include "platform/rtl/Persistent.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

namespace platform {

class TStream;

// A new graphic loaded from Data by its signature; EInvalidGraphic when the kind is unknown or
// the data are malformed.
std::unique_ptr<TGraphic> LoadGraphic(QByteArrayView Data);

// While one lives, the pictures read from form text (a TPicture's "Data") hold at most Limit
// bytes together (MemoryBytes of their graphics): a picture that would pass it is left out, its
// TPicture stays empty, and the component whose block held it is named in Refused. The rest of
// the form reads as ever. Budgets nest; the innermost counts. For the main thread, which reads
// forms.
class TPictureBudget {
public:
  explicit TPictureBudget(std::int64_t Limit);
  ~TPictureBudget();
  TPictureBudget(const TPictureBudget&) = delete;
  TPictureBudget& operator=(const TPictureBudget&) = delete;

  // The budget pictures read now count against; null when none lives.
  static TPictureBudget* Current();
  // Takes Bytes of the budget for a picture of Holder; false (nothing taken, Holder named in
  // Refused once) when that would pass the limit.
  bool Take(std::int64_t Bytes, const QString& Holder);
  std::int64_t Limit() const { return FLimit; }
  std::int64_t Held() const { return FHeld; }
  // The names of the components whose pictures were left out, in reading order.
  const QStringList& Refused() const { return FRefused; }

private:
  std::int64_t FLimit;
  std::int64_t FHeld = 0;
  QStringList FRefused;
  TPictureBudget* FOuter;
};

class TPicture : public TPersistent {
  RYX_CLASS(TPicture, TPersistent)
public:
  TPicture();
  ~TPicture() override;

  // From a TPicture or a TGraphic (a copy of it), or null (empties the picture).
  void Assign(TPersistent* Source) override;

  // The graphic held (null when empty); owned by the picture.
  TGraphic* Graphic() const { return FGraphic.get(); }
  // Holds a copy of Value (null empties).
  void SetGraphic(TGraphic* Value);
  // The graphic as that kind; a graphic of another kind (or none) is replaced by a new empty one.
  TBitmap* Bitmap();
  TIcon* Icon();
  TMetafile* Metafile();
  int Width() const { return FGraphic ? FGraphic->Width() : 0; }
  int Height() const { return FGraphic ? FGraphic->Height() : 0; }

  // Reads a picture from the stream's position to its end; the kind comes from the first bytes.
  // On failure (EInvalidGraphic) the picture keeps what it held.
  void LoadFromStream(TStream& Stream);
  void LoadFromFile(const QString& FileName);
  void LoadFromBytes(QByteArrayView Data);
  // Writes the graphic in its own format; nothing when empty.
  void SaveToStream(TStream& Stream);
  void SaveToFile(const QString& FileName);

  // A form file keeps the graphic as the binary value "Data": the class name (a length byte and
  // that many Latin-1 characters) followed by the graphic's own data (see TGraphic::WriteData).
  void DefineProperties(TFiler& Filer) override;

  // Fired after the graphic was replaced or changed itself.
  TNotifyEvent OnChange;

protected:
  void Changed();

private:
  void ReadData(TStream& Stream);
  void WriteData(TStream& Stream);
  QByteArray DataBytes();
  void Take(std::unique_ptr<TGraphic> Graphic);
  template <class G> G* Force();

  std::unique_ptr<TGraphic> FGraphic;
};

} // namespace platform
