// Form files: components written to and read from the text form format.
//
// Layout (UTF-8 text, LF line breaks, two spaces of indentation per nesting level):
//
//   object Form1: TForm1               header: object | inherited | inline, then Name: Class
//     Caption = 'Hello'#13#10'World'     (or Class alone), optionally [n], a child position;
//     Font.Style = [fsBold, fsItalic]    properties: published ones in declaration order, then
//     Tag = 5                            the values of DefineProperties; sub-objects dotted;
//     Ratio = 0.1                        integers decimal ($hex read too); floats in the
//     DataSource = Module1.Source1       shortest decimal that reads back the same double (NAN,
//     OnClick = Button1Click             INF, -INF); references by name, Module.Name across
//     Lines.Strings = (                  modules; events by handler name; lists one value a
//       'a'                              line
//       'b')
//     Columns = <                        collections: item ... end per item
//       item
//         Width = 10
//       end>
//     Data = {                           binary: hex, 32 bytes a line (shorter blocks on the
//       0A1B...}                         property's line)
//     Hint =                             strings over 64 characters: "Hint = " ends the line,
//       'first 64 characters...' +       quoted runs of 64 characters are joined by + across
//       'the rest'                       lines
//     object Button1: TButton            children, in GetChildren order
//     end
//   end
//
// Strings: printable ASCII characters other than the quote are written in quoted runs, any other
// UTF-16 code unit as #n (decimal); the reader also accepts '' inside quotes and #$hex codes.
// Integer properties published with names for their values (colours, cursors, character sets; see
// RegisterIntegerConsts) are written as the name when the value has one ("Color = clBtnFace"),
// else as the number; the reader takes either.
// TReader creates components through the class registry, sets their names, parents and
// properties, fixes up references after the whole form is read and then calls Loaded on every
// component read, in creation order. A failed read raises EReadError "Line N: ..." and frees every
// component it created.
#pragma once

#include "platform/rtl/Object.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace platform {

class TPersistent;
class TComponent;
class TCollection;
class TStream;
class TReader;
class TWriter;
class TParser;
class TPropInfo;
class TStrings;

// The kind of the next value in a form, as TReader::NextValue tells it. Integers are classified
// by the smallest type that holds them; vaNull is the end of a list or collection.
enum TValueType {
  vaNull,
  vaList,
  vaInt8,
  vaInt16,
  vaInt32,
  vaExtended,
  vaString,
  vaIdent,
  vaFalse,
  vaTrue,
  vaBinary,
  vaSet,
  vaLString,
  vaNil,
  vaCollection,
  vaSingle,
  vaCurrency,
  vaDate,
  vaWString,
  vaInt64,
  vaUTF8String,
  vaDouble
};

using TReaderProc = std::function<void(TReader&)>;
using TWriterProc = std::function<void(TWriter&)>;
using TStreamProc = std::function<void(TStream&)>;

// What TReader and TWriter share: the root being read or written and the DefineProperties entry
// points through which a persistent object streams values of its own.
class TFiler : public TObject {
  RYX_CLASS(TFiler, TObject)
public:
  TComponent* Root() const { return FRoot; }
  // While a descendant form is written: the ancestor's counterpart of the object whose
  // properties are being written (compare against it to decide hasData); null otherwise.
  TPersistent* Ancestor() const { return FAncestor; }

  // A value of the object named Name. Reading calls readData when the form holds Name (it then
  // reads exactly one value with the TReader's Read* methods); writing calls writeData when
  // hasData is true (it then writes exactly one value with the TWriter's Write* methods).
  virtual void DefineProperty(const QString& name, const TReaderProc& readData,
                              const TWriterProc& writeData, bool hasData) = 0;
  // A binary value: readData gets a stream over the bytes read (positioned at 0); writeData
  // writes the bytes into the stream it gets.
  virtual void DefineBinaryProperty(const QString& name, const TStreamProc& readData,
                                    const TStreamProc& writeData, bool hasData) = 0;

protected:
  TComponent* FRoot = nullptr;
  TPersistent* FAncestor = nullptr;
};

// Reads one form from its text.
class TReader : public TFiler {
  RYX_CLASS(TReader, TFiler)
public:
  // Nesting of objects, lists, sets and collections beyond this is refused.
  static constexpr int MaxNesting = 128;

  explicit TReader(const QString& text);
  // The rest of the stream, from its position, as UTF-8 text.
  explicit TReader(TStream& stream);
  ~TReader() override;

  // Reads the whole form. With root null, the root is created from the header's class with
  // rootOwner as its owner; otherwise the form is read into root (its class name in the header
  // is not checked, its name is set from the header). Answers the root. On failure every
  // component created by the read is freed (a created root too), the state flags set by the read
  // are cleared again, and the EReadError goes on.
  TComponent* ReadRootComponent(TComponent* root, TComponent* rootOwner = nullptr);

  // Reads the text's "object" blocks, one after another, as new components owned by root; the
  // controls among them are placed on parent (root or one of its controls), as a paste does.
  // Loaded runs on each component read (not on root, which stays as it was). A component that
  // refuses its parent fails the read with "Line N: TClass cannot be placed on Parent". Answers
  // the components of the outer blocks in text order. On failure every component created by the
  // read is freed and the EReadError goes on.
  std::vector<TComponent*> ReadComponents(TComponent* root, TComponent* parent);

  // The properties, children and closing "end" of Instance; TComponent::ReadState calls it.
  void ReadData(TComponent* instance);

  // The owner and parent that components read now receive.
  TComponent* Owner() const { return FOwner; }
  TComponent* Parent() const { return FParent; }
  // Line of the token the reader stands on.
  int SourceLine() const;
  // The component whose block is being read (its properties, and the values its DefineProperties
  // read); null before the root's block.
  TComponent* CurrentComponent() const;

  // Values, for DefineProperties readers. A value of another kind raises EReadError
  // "Line N: Invalid property value".
  TValueType NextValue() const;
  // Consumes the next value and answers its kind. For a list or collection only the opening
  // bracket is consumed (read the elements, then ReadListEnd); at the end of a list it is
  // ReadListEnd and answers vaNull; any other value is consumed whole (its data is dropped: use
  // the Read* methods to get it).
  TValueType ReadValue();
  // Skips the next value whole, whatever its kind.
  void SkipValue();
  void ReadListBegin();
  // True at the closing bracket of a list or collection (and at the end of the text).
  bool EndOfList() const;
  void ReadListEnd();
  int ReadInteger();
  std::int64_t ReadInt64();
  // An unsigned 64-bit integer (decimal up to 18446744073709551615, or hexadecimal).
  std::uint64_t ReadUInt64();
  double ReadFloat();
  bool ReadBoolean();
  QChar ReadChar();
  QString ReadString();
  // An identifier; True, False, nil and Null count as identifiers too. Dotted names
  // (Module.Name) are read whole.
  QString ReadIdent();

  void DefineProperty(const QString& name, const TReaderProc& readData,
                      const TWriterProc& writeData, bool hasData) override;
  void DefineBinaryProperty(const QString& name, const TStreamProc& readData,
                            const TStreamProc& writeData, bool hasData) override;

  // The reader's state; internal to the form reader.
  struct TState;

private:
  struct THeader;
  THeader ReadHeader();
  TComponent* CreateComponent(const THeader& header, TComponent* owner);
  TComponent* ReadComponent();
  void ReadProperty(TPersistent* instance);
  void ReadPropValue(TObject* instance, const TPropInfo& info);
  void ReadCollection(TCollection* collection);
  void ReadStringList(TStrings* strings);
  void ReadSetValue(TObject* instance, const TPropInfo& info);
  QByteArray ReadBinaryValue();
  QString ReadDottedIdent();
  void FixupReferences();
  // References fixed up, then every component read is told it has loaded.
  void FinishRead();
  void Rollback() noexcept;
  void EnterNesting();
  void LeaveNesting() { --FNesting; }
  [[noreturn]] void PropValueError() const;

  std::unique_ptr<TParser> FParser;
  std::unique_ptr<TState> FState;
  TComponent* FOwner = nullptr;
  TComponent* FParent = nullptr;
  QString FPropName; // the property DefineProperties is asked about; cleared once handled
  int FNesting = 0;
};

// Writes components as form text.
class TWriter : public TFiler {
  RYX_CLASS(TWriter, TFiler)
public:
  // Quoted runs of a string and hex bytes of binary data are wrapped at these lengths.
  static constexpr int StringLineLength = 64;
  static constexpr int BinaryBytesPerLine = 32;

  TWriter();
  ~TWriter() override;

  // The text written so far.
  const QString& Text() const { return FText; }

  // Writes Root with its children. With an ancestor (a root of the class Root's form inherits
  // from, read from the ancestor's form), Root and the children the ancestor also has are
  // written as "inherited", and only their properties that differ from the ancestor's are
  // written.
  void WriteRootComponent(TComponent* root, TComponent* ancestor = nullptr);
  // Writes one component of the root being written (called for each child).
  void WriteComponent(TComponent* component);
  // The properties and children of Instance; TComponent::WriteState calls it.
  void WriteData(TComponent* instance);

  // Values, for DefineProperties writers.
  void WriteListBegin();
  void WriteListEnd();
  void WriteInteger(std::int64_t value);
  void WriteFloat(double value);
  void WriteBoolean(bool value);
  void WriteChar(QChar value);
  void WriteString(const QString& value);
  void WriteIdent(const QString& ident);

  void DefineProperty(const QString& name, const TReaderProc& readData,
                      const TWriterProc& writeData, bool hasData) override;
  void DefineBinaryProperty(const QString& name, const TStreamProc& readData,
                            const TStreamProc& writeData, bool hasData) override;

private:
  void WriteProperties(TObject* instance, TObject* ancestor, const QString& prefix);
  void WriteProperty(TObject* instance, TObject* ancestor, const TPropInfo& info,
                     const QString& prefix);
  void WriteCollection(TCollection* collection);
  static QString CollectionText(TCollection* collection);
  void WriteBinary(const QByteArray& data);
  void BeginProperty(const QString& name);
  void EndProperty();
  void BeginValue();
  void WriteIndent();
  void NewLine();

  QString FText;
  int FNesting = 0;          // indentation level of the line being written
  int FListDepth = 0;        // open lists of the value being written
  int FValuesInProperty = 0; // values written at the top level of the current property
  int FSubObjectDepth = 0;
  int FComponentDepth = 0;
  QString FPropertyName;
  QString FPrefix; // "Font." while the defined values of a sub-object are written
  TComponent* FRootAncestor = nullptr;
  TComponent* FComponentAncestor = nullptr; // the ancestor's counterpart of the component
  TComponent* FLookupRoot = nullptr;
};

// The form text of root (with ancestor: the "inherited" form, see WriteRootComponent).
QString WriteComponentToText(TComponent* root, TComponent* ancestor = nullptr);
// Reads a form from its text (see TReader::ReadRootComponent) and answers the root.
TComponent* ReadComponentFromText(const QString& text, TComponent* root = nullptr,
                                  TComponent* owner = nullptr);
// The same through a stream holding UTF-8 text (written at, read from its position).
void WriteComponentToStream(TStream& stream, TComponent* root, TComponent* ancestor = nullptr);
TComponent* ReadComponentFromStream(TStream& stream, TComponent* root = nullptr,
                                    TComponent* owner = nullptr);

// Loaded modules (root components: forms, data modules) whose components other forms refer to
// as Module.Name. A root read by TReader is registered; a module leaves the list when it is
// freed or unregistered. References to a module that is not loaded yet wait and are fixed up
// when a module of that name is registered.
void RegisterModule(TComponent* module);
void UnregisterModule(TComponent* module);
// The loaded module named Name (case-insensitive), or null.
TComponent* FindGlobalComponent(const QString& name);

} // namespace platform
