// TPicture and the recognition of picture files by their first bytes.
#include "platform/graphics/Picture.h"

#include "platform/gdi/Metafile.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/Filer.h"
#include "platform/rtl/Streams.h"

namespace platform {

namespace {

// Bytes shown in the message for an unknown format.
constexpr qsizetype ShownBytes = 8;

// The graphic kinds a form file may name.
const TClass* GraphicKinds() {
  // The list ends with a null entry, which ReadData's loop stops at. A class name in a form's
  // "Data" is matched against these classes only, so a kind not listed here cannot be read back
  // from a form.
  static const TClass kinds[] = {
      TBitmap::StaticClass(),   TIcon::StaticClass(),        TMetafile::StaticClass(),
      TPngImage::StaticClass(), TGIFImage::StaticClass(),    TJPEGImage::StaticClass(),
      TWICImage::StaticClass(), TRasterImage::StaticClass(), nullptr};
  return kinds;
}

// Reads from the current position to the end. A position past the size gives an empty array rather
// than a negative count, and LoadGraphic then throws "no data".
QByteArray ReadRest(TStream& Stream) {
  const std::int64_t count = std::max<std::int64_t>(0, Stream.Size() - Stream.Position());
  QByteArray bytes(qsizetype(count), '\0');
  if (count > 0) Stream.ReadBuffer(bytes.data(), count);
  return bytes;
}

// Head of the chain of live budgets. Each constructor pushes itself and each destructor restores
// the budget it displaced, so budgets must end in the reverse order of their creation, as scoped
// objects do.
TPictureBudget* CurrentBudget = nullptr;

} // namespace

TPictureBudget::TPictureBudget(std::int64_t Limit) : FLimit(Limit), FOuter(CurrentBudget) {
  CurrentBudget = this;
}

TPictureBudget::~TPictureBudget() {
  CurrentBudget = FOuter;
}

TPictureBudget* TPictureBudget::Current() {
  return CurrentBudget;
}

// A refused picture takes nothing, so a later, smaller one may still fit. With Limit 100 and 60
// held, a 50-byte picture is refused (110 > 100) and a 30-byte one is then taken (90). A holder is
// listed once however many of its pictures are refused.
bool TPictureBudget::Take(std::int64_t Bytes, const QString& Holder) {
  if (FHeld + Bytes > FLimit) {
    if (!FRefused.contains(Holder)) FRefused << Holder;
    return false;
  }
  FHeld += Bytes;
  return true;
}

// A known signature picks the class through GraphicClassOf and its factory. Anything else goes to
// TWICImage, and only its EInvalidGraphic becomes the "unknown format" message, quoting up to
// ShownBytes leading bytes in hex.
std::unique_ptr<TGraphic> LoadGraphic(QByteArrayView Data) {
  if (Data.isEmpty()) throw EInvalidGraphic(QStringLiteral("Picture: no data"));
  const TClass cls = GraphicClassOf(Data);
  std::unique_ptr<TGraphic> graphic;
  if (cls) {
    graphic.reset(static_cast<TGraphic*>(cls->Factory(nullptr)));
  } else {
    // No signature of ours: Qt's readers may still know the format.
    auto any = std::make_unique<TWICImage>();
    try {
      any->LoadFromBytes(Data);
    } catch (const EInvalidGraphic&) {
      throw EInvalidGraphic(
          QStringLiteral("Picture: unknown format (first bytes %1)")
              .arg(QString::fromLatin1(
                  Data.first(std::min(Data.size(), ShownBytes)).toByteArray().toHex(' '))));
    }
    return any;
  }
  // An exception from a known kind's loader passes through unchanged; the half-built graphic is
  // freed with the unique_ptr.
  graphic->LoadFromBytes(Data);
  return graphic;
}

TPicture::TPicture() = default;
TPicture::~TPicture() = default;

void TPicture::Changed() {
  OnChange(this);
}

// Every replacement passes here. The picture takes ownership, destroys the old graphic and
// subscribes to the new one's OnChange so that its own changes reach the picture's OnChange.
// Changed fires even when Graphic is null.
void TPicture::Take(std::unique_ptr<TGraphic> Graphic) {
  FGraphic = std::move(Graphic);
  if (FGraphic) FGraphic->OnChange = TNotifyEvent([this](TObject*) { Changed(); });
  Changed();
}

void TPicture::Assign(TPersistent* Source) {
  if (!Source) {
    SetGraphic(nullptr);
  } else if (auto* picture = dynamic_cast<TPicture*>(Source)) {
    // Assigning a picture to itself is skipped; otherwise its graphic is copied, not shared.
    if (picture != this) SetGraphic(picture->Graphic());
  } else if (auto* graphic = dynamic_cast<TGraphic*>(Source)) {
    SetGraphic(graphic);
  } else {
    inherited::Assign(Source);
  }
}

void TPicture::SetGraphic(TGraphic* Value) {
  if (!Value) {
    Take(nullptr);
    return;
  }
  // Passing the held graphic itself does nothing. Any other graphic, even one of the same class,
  // is copied through a fresh instance of its own class and Assign.
  if (Value == FGraphic.get()) return;
  std::unique_ptr<TGraphic> copy(static_cast<TGraphic*>(Value->ClassType()->Factory(nullptr)));
  if (!copy)
    throw EInvalidGraphicOperation(
        QStringLiteral("Picture: a %1 cannot be copied").arg(Value->ClassName()));
  copy->Assign(Value);
  Take(std::move(copy));
}

// A graphic that already is a G, or derives from one, is kept. Otherwise the current graphic is
// destroyed, an empty G takes its place, and OnChange fires.
template <class G> G* TPicture::Force() {
  if (auto* existing = dynamic_cast<G*>(FGraphic.get())) return existing;
  Take(std::make_unique<G>());
  return static_cast<G*>(FGraphic.get());
}

TBitmap* TPicture::Bitmap() {
  return Force<TBitmap>();
}
TIcon* TPicture::Icon() {
  return Force<TIcon>();
}
TMetafile* TPicture::Metafile() {
  return Force<TMetafile>();
}

// LoadGraphic completes before Take runs, so a throw leaves the held graphic in place.
void TPicture::LoadFromBytes(QByteArrayView Data) {
  Take(LoadGraphic(Data));
}

void TPicture::LoadFromStream(TStream& Stream) {
  LoadFromBytes(ReadRest(Stream));
}

// The whole file is read into memory first and then loaded from position 0.
void TPicture::LoadFromFile(const QString& FileName) {
  TMemoryStream stream;
  stream.LoadFromFile(FileName);
  LoadFromStream(stream);
}

void TPicture::SaveToStream(TStream& Stream) {
  if (FGraphic) FGraphic->SaveToStream(Stream);
}

void TPicture::DefineProperties(TFiler& Filer) {
  // "Data" is written only for a non-empty graphic. Under an ancestor picture it is also written
  // only when the ancestor holds none or its serialized bytes differ; DataBytes serializes both
  // pictures in full for that comparison.
  bool hasData = FGraphic && !FGraphic->Empty();
  if (hasData) {
    // A descendant form leaves out a picture equal to its ancestor's.
    if (auto* ancestor = dynamic_cast<TPicture*>(Filer.Ancestor()))
      hasData = !ancestor->FGraphic || ancestor->DataBytes() != DataBytes();
  }
  Filer.DefineBinaryProperty(
      QStringLiteral("Data"),
      [this, &Filer](TStream& Stream) {
        // After the graphic is read, a live budget is charged its MemoryBytes. A refusal empties
        // the picture again through Take(nullptr), so OnChange fires twice.
        ReadData(Stream);
        TPictureBudget* budget = TPictureBudget::Current();
        if (!budget || !FGraphic) return;
        // The picture's holder, as the refusal names it.
        const auto* reader = dynamic_cast<const TReader*>(&Filer);
        const TComponent* holder = reader ? reader->CurrentComponent() : nullptr;
        // The name used in Refused falls back from the component's Name to its class name. It is
        // "a component" when the filer is not a reader or has no current component.
        const QString name = !holder                    ? QStringLiteral("a component")
                             : holder->Name().isEmpty() ? holder->ClassName()
                                                        : holder->Name();
        if (!budget->Take(FGraphic->MemoryBytes(), name)) Take(nullptr);
      },
      [this](TStream& Stream) { WriteData(Stream); }, hasData);
}

// The layout is one length byte, that many Latin-1 bytes of class name, then the graphic's own
// data. Length zero means an empty picture with nothing after it. Names match the known kinds
// case-insensitively, and because the loop does not stop, the last match wins.
void TPicture::ReadData(TStream& Stream) {
  std::uint8_t length = 0;
  if (Stream.Read(&length, 1) != 1) throw EInvalidGraphic(QStringLiteral("Picture: no data"));
  QByteArray name(length, '\0');
  if (Stream.Read(name.data(), length) != length)
    throw EInvalidGraphic(QStringLiteral("Picture: class name is truncated"));
  const QString className = QString::fromLatin1(name);
  if (className.isEmpty()) {
    Take(nullptr);
    return;
  }
  TClass kind = nullptr;
  for (const TClass* k = GraphicKinds(); *k; ++k)
    if ((*k)->ClassName().compare(className, Qt::CaseInsensitive) == 0) kind = *k;
  if (!kind)
    throw EInvalidGraphic(QStringLiteral("Picture: unknown graphic class %1").arg(className));
  std::unique_ptr<TGraphic> graphic(static_cast<TGraphic*>(kind->Factory(nullptr)));
  graphic->ReadData(Stream);
  Take(std::move(graphic));
}

void TPicture::WriteData(TStream& Stream) {
  // An empty picture writes a single zero byte, which ReadData reads back as empty.
  const QByteArray name = FGraphic ? FGraphic->ClassName().toLatin1() : QByteArray();
  const std::uint8_t length = std::uint8_t(name.size());
  Stream.WriteBuffer(&length, 1);
  if (length) Stream.WriteBuffer(name.constData(), length);
  if (FGraphic) FGraphic->WriteData(Stream);
}

QByteArray TPicture::DataBytes() {
  TMemoryStream stream;
  WriteData(stream);
  return QByteArray(static_cast<const char*>(stream.Memory()), qsizetype(stream.Size()));
}

// The file is opened with fmCreate; an empty picture writes nothing into it.
void TPicture::SaveToFile(const QString& FileName) {
  TFileStream stream(FileName, fmCreate);
  SaveToStream(stream);
}

} // namespace platform
