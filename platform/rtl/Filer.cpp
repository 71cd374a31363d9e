// Reading and writing form text (the layout is described in Filer.h).
#include "platform/rtl/Filer.h"

#include "platform/rtl/Component.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Lists.h"
#include "platform/rtl/Parser.h"
#include "platform/rtl/Persistent.h"
#include "platform/rtl/Properties.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/Strings.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace platform {

namespace {

const QString kObject = QStringLiteral("object");
const QString kInherited = QStringLiteral("inherited");
const QString kInline = QStringLiteral("inline");
const QString kEnd = QStringLiteral("end");
const QString kItem = QStringLiteral("item");
// The defined value a string list property is written under: "Lines.Strings = (...)".
const QString kStrings = QStringLiteral("Strings");
const QString kNaN = QStringLiteral("NAN");
const QString kInf = QStringLiteral("INF");
const QString kNegInf = QStringLiteral("-INF");

// Sets hold at most this many enumerators (bits of the 64-bit mask).
constexpr int MaxSetElements = 64;

bool IsKeyword(const TParser& p) {
  return p.TokenSymbolIs(kObject) || p.TokenSymbolIs(kInherited) || p.TokenSymbolIs(kInline) ||
         p.TokenSymbolIs(kEnd);
}

bool IsObjectKeyword(const TParser& p) {
  return p.TokenSymbolIs(kObject) || p.TokenSymbolIs(kInherited) || p.TokenSymbolIs(kInline);
}

// Runs f; a failure other than a read error or an abort (a setter's EPropertyError, a duplicate
// component name) becomes an EReadError naming the line.
template <class F> void GuardAt(const TParser& parser, int line, F&& f) {
  try {
    f();
  } catch (const EReadError&) {
    // A nested read error already names its own, more precise line, and an abort must still cancel
    // the whole read, so both pass through unchanged.
    throw;
  } catch (const EAbort&) {
    throw;
  } catch (const Exception& e) {
    parser.ErrorAt(line, e.Message());
  }
}

// These hooks close the loop between the reader and writer: a component's ReadState or WriteState
// calls back into ReadData or WriteData, which read or write its properties and its child blocks.
void ReadStateHook(TComponent& component, TReader& reader) {
  reader.ReadData(&component);
}
void WriteStateHook(TComponent& component, TWriter& writer) {
  writer.WriteData(&component);
}

// Plugs the reader and writer into TComponent::ReadState/WriteState.
void InstallStreamingHooks() {
  // The initializer of a function-local static runs once, even when several threads get here, so
  // the hooks are set once however many readers and writers are built.
  static const bool installed = [] {
    SetComponentStreaming(TComponentStreaming{&ReadStateHook, &WriteStateHook});
    return true;
  }();
  (void)installed;
}

// The component reached from start by the dotted path's remaining names.
TComponent* FindNested(TComponent* start, const QStringList& names, qsizetype from) {
  // The loop stops at the first name that is not found and returns null; when from equals
  // names.size(), start itself is returned. For example, names {Form1, Panel1, Button1} with from
  // 1 looks up Panel1 in start and then Button1 in Panel1.
  TComponent* c = start;
  for (qsizetype i = from; c && i < names.size(); ++i)
    c = c->FindComponent(names.at(i));
  return c;
}

// --- Loaded modules ------------------------------------------------------------------------

// A reference of a component read earlier to a module that was not loaded then.
struct TPendingFixup {
  // The instance is held through a TComponentRef, so an entry whose component has gone reads null
  // and is dropped by Purge.
  TComponentRef<TComponent> Instance;
  const TPropInfo* Prop;
  QString Path;
};

// A single list for the whole process holds the roots read so far, which other forms may refer
// into, and the references that still wait for a module of a given name.
struct TModuleRegistry {
  std::vector<TComponentRef<TComponent>> Modules;
  std::vector<TPendingFixup> Pending;

  void Purge() {
    // Dead entries are removed here rather than at lookup, so that neither list keeps growing with
    // components that no longer exist.
    std::erase_if(Modules, [](const TComponentRef<TComponent>& m) { return !m.Get(); });
    std::erase_if(Pending, [](const TPendingFixup& f) { return !f.Instance.Get(); });
  }
};

TModuleRegistry& Registry() {
  // The registry is built on first use.
  static TModuleRegistry registry;
  return registry;
}

// The component a reference path names, seen from root: a component of root, root itself, or
// a loaded module and its components.
TComponent* ResolveReference(TComponent* root, const QString& path) {
  // Lookup order is a component of root named by the first part, then root itself, then a
  // registered module. For example, "Form2.Button1" read in Form1 finds no Form2 inside Form1 and
  // Form1 is not named Form2, so the module Form2 is searched for Button1. With a null root, only
  // modules are searched.
  const QStringList names = path.split(QLatin1Char('.'));
  const QString& first = names.first();
  if (root) {
    if (TComponent* c = root->FindComponent(first)) return FindNested(c, names, 1);
    if (SameText(root->Name(), first)) return FindNested(root, names, 1);
  }
  if (TComponent* module = FindGlobalComponent(first)) return FindNested(module, names, 1);
  return nullptr;
}

} // namespace

void RegisterModule(TComponent* module) {
  // A module is added once, compared by identity. Then each waiting reference whose first path
  // part matches the module's name (by SameText) is resolved against it.
  if (!module) return;
  TModuleRegistry& r = Registry();
  r.Purge();
  const bool known = std::any_of(r.Modules.begin(), r.Modules.end(),
                                 [module](const auto& m) { return m.Get() == module; });
  if (!known) r.Modules.emplace_back(module);
  // References that waited for this module.
  std::vector<TPendingFixup> waiting;
  // Matching entries are moved out of Pending before any setter runs, so a setter that registers a
  // further module cannot change the list while it is being walked.
  std::erase_if(r.Pending, [&](TPendingFixup& f) {
    if (!SameText(f.Path.section(QLatin1Char('.'), 0, 0), module->Name())) return false;
    waiting.push_back(std::move(f));
    return true;
  });
  for (const TPendingFixup& f : waiting) {
    TComponent* instance = f.Instance.Get();
    // With no root, the path resolves only through registered modules. A reference whose module is
    // now loaded but whose component is missing is dropped rather than kept waiting.
    TComponent* target = ResolveReference(nullptr, f.Path);
    if (instance && target) {
      try {
        f.Prop->SetObject(instance, target);
      } catch (const Exception&) {
        // A reference of the wrong class stays unset, as if it named nothing.
      }
    }
  }
}

void UnregisterModule(TComponent* module) {
  // References still waiting in Pending are left there. They resolve if a module with the matching
  // name registers later.
  std::erase_if(Registry().Modules,
                [module](const TComponentRef<TComponent>& m) { return m.Get() == module; });
}

TComponent* FindGlobalComponent(const QString& name) {
  // The first live module whose name matches wins. Dead entries are skipped here but only removed
  // by Purge.
  for (const TComponentRef<TComponent>& m : Registry().Modules)
    if (TComponent* c = m.Get(); c && SameText(c->Name(), name)) return c;
  return nullptr;
}

// --- TReader ---------------------------------------------------------------------------------

struct TReader::TState {
  // A component reference read, set once the whole form is read.
  struct TFixup {
    // This is the object whose property is set: the component itself, one of its sub-objects, or a
    // collection item.
    TObject* Instance;
    TComponent* Holder; // the component whose block held the reference
    // The property to set once the path resolves; its name also appears in the not-found message.
    const TPropInfo* Prop;
    QString Path;
    int Line;
  };
  // A component that existed before the read, with its state flags then.
  struct TTouched {
    TComponentRef<TComponent> Component;
    TComponentState Before;
  };

  // When this is true, Rollback deletes the root along with the other created components instead
  // of restoring its old name.
  bool RootCreated = false;
  QString RootName; // of a root passed in, restored when the read fails
  // Rollback deletes these in reverse, so a component goes before any component created earlier
  // than it.
  std::vector<TComponentRef<TComponent>> Created; // in creation order
  // FinishRead clears csReading on each of these and calls Loaded on each. A component reached
  // twice, as with inline blocks, is listed once, so its Loaded runs once.
  std::vector<TComponentRef<TComponent>> Loaded;  // every component read, in creation order
  // These are the components that existed before the read. Rollback restores their flags.
  std::vector<TTouched> Touched;
  std::vector<TFixup> Fixups;
  // Collections are compared by pointer, which lets ReadCollection refuse a second read of the
  // same collection within one read.
  std::vector<const TCollection*> CollectionsRead;
  // This is a stack of expected closing characters. EndOfList and ReadListEnd match only the top
  // one, so a '>' inside a '(' list does not end that list.
  std::vector<char> Closers; // the closing bracket of each open list
  // ReadData saves and restores this value. Each deferred reference records it as its holder.
  TComponent* Current = nullptr;
};

TReader::TReader(const QString& text)
    : FParser(std::make_unique<TParser>(text)), FState(std::make_unique<TState>()) {
  // The hooks must be in place before ReadState can call back into this reader.
  InstallStreamingHooks();
}

namespace {
QString StreamText(TStream& stream) {
  // Only the bytes from the current position to the end are read.
  const std::int64_t size = stream.Size() - stream.Position();
  // Four bytes per UTF-16 unit at most; a larger form is refused by the parser anyway.
  if (size > std::int64_t(TParser::MaxTextLength) * 4)
    throw EReadError(QStringLiteral("Line 1: Form text too large"));
  QByteArray bytes;
  // An empty remainder yields an empty text without calling ReadBuffer.
  if (size > 0) {
    bytes.resize(qsizetype(size));
    stream.ReadBuffer(bytes.data(), size);
  }
  // The bytes are decoded as UTF-8, matching WriteComponentToStream. Qt replaces invalid sequences
  // rather than failing.
  return QString::fromUtf8(bytes);
}
} // namespace

// The whole stream is read into text before the parser is built.
TReader::TReader(TStream& stream) : TReader(StreamText(stream)) {}

TReader::~TReader() = default;

TComponent* TReader::CurrentComponent() const {
  return FState->Current;
}

int TReader::SourceLine() const {
  return FParser->SourceLine();
}

void TReader::PropValueError() const {
  FParser->Error(QStringLiteral("Invalid property value"));
}

void TReader::EnterNesting() {
  // One depth count covers components, collections and value lists together. Deeply nested text
  // therefore fails with a parse error instead of recursing without bound.
  if (FNesting >= MaxNesting) FParser->Error(QStringLiteral("Nesting too deep"));
  ++FNesting;
}

// The header line of an object: "object Name: TClass [n]" (or inherited / inline; the name and
// the child position may be left out).
struct TReader::THeader {
  int Line = 0;
  bool Inherited = false;
  bool Inline = false;
  QString Name;
  QString ClassName;
  // A value of -1 means the header had no [n].
  int ChildPos = -1;
};

TReader::THeader TReader::ReadHeader() {
  // The first symbol is taken as the class name. If a colon follows, that symbol was really the
  // name and the class follows the colon. So "object Button1: TButton [2]" gives Name Button1,
  // ClassName TButton and ChildPos 2, while "object TButton" gives an unnamed TButton with
  // ChildPos -1.
  TParser& p = *FParser;
  THeader h;
  if (!IsObjectKeyword(p)) p.ErrorExpected(QStringLiteral("'object'"));
  h.Line = p.SourceLine();
  h.Inherited = p.TokenSymbolIs(kInherited);
  h.Inline = p.TokenSymbolIs(kInline);
  p.NextToken();
  p.CheckSymbol();
  h.ClassName = p.TokenString();
  p.NextToken();
  if (p.IsChar(':')) {
    p.NextToken();
    p.CheckSymbol();
    h.Name = h.ClassName;
    h.ClassName = p.TokenString();
    p.NextToken();
  }
  if (p.IsChar('[')) {
    p.NextToken();
    if (p.Token() != TToken::Integer) p.ErrorExpected(QStringLiteral("number"));
    const std::int64_t pos = p.TokenInt();
    // The position is range-checked before it is narrowed to int. Negative positions are refused.
    if (pos < 0 || pos > std::numeric_limits<int>::max()) PropValueError();
    h.ChildPos = int(pos);
    p.NextToken();
    p.CheckChar(']');
    p.NextToken();
  }
  return h;
}

TComponent* TReader::CreateComponent(const THeader& header, TComponent* owner) {
  const TParser& p = *FParser;
  // The class must be registered and must descend from TComponent. The factory runs under GuardAt,
  // so a constructor's exception is reported at the header line. A class with no Factory, or one
  // whose factory returns null, gives "cannot be created".
  const TClass cls = GetClass(header.ClassName);
  if (!cls || !cls->InheritsFrom(TComponent::StaticClass()))
    p.ErrorAt(header.Line, QStringLiteral("Class %1 not found").arg(header.ClassName));
  TComponent* c = nullptr;
  GuardAt(p, header.Line, [&] {
    if (cls->Factory) c = static_cast<TComponent*>(cls->Factory(owner));
  });
  if (!c)
    p.ErrorAt(header.Line, QStringLiteral("Class %1 cannot be created").arg(header.ClassName));
  // The component is recorded as soon as it exists, so Rollback deletes it if anything later in
  // the read fails.
  FState->Created.emplace_back(c);
  return c;
}

TComponent* TReader::ReadRootComponent(TComponent* root, TComponent* rootOwner) {
  // A given root is read into as it is; a null root is created from the header, owned by
  // rootOwner. Any failure rolls the read back and rethrows. Only a complete read registers the
  // root as a module.
  TParser& p = *FParser;
  try {
    const THeader header = ReadHeader();
    const int line = header.Line;
    const QString& name = header.Name;
    const bool isInline = header.Inline;
    if (!root) {
      root = CreateComponent(header, rootOwner);
      FState->RootCreated = true;
    } else {
      // The flags and name of an existing root are remembered so Rollback can restore them.
      FState->Touched.push_back({root, root->ComponentState()});
      FState->RootName = root->Name();
    }
    FRoot = root;
    // The header's name renames the root only when it is present and differs from the current
    // name.
    if (!name.isEmpty() && name != root->Name()) GuardAt(p, line, [&] { root->SetName(name); });
    // The flags are set before ReadState so setters can see they run during a read. FinishRead
    // clears csReading again.
    root->IncludeState(csLoading);
    root->IncludeState(csReading);
    if (isInline) root->SetInline(true);
    FState->Loaded.emplace_back(root);
    FOwner = root;
    FParent = nullptr;
    FState->Current = root;
    // Through the streaming hook this reaches ReadData, which reads the properties, the children
    // and the closing end.
    root->ReadState(*this);
    // Any text left after the root's end is refused.
    if (p.Token() != TToken::EndOfFile) p.ErrorExpected(QStringLiteral("end of file"));
    FinishRead();
  } catch (...) {
    Rollback();
    throw;
  }
  // Registering only after success also resolves references that earlier forms left waiting for
  // this root.
  RegisterModule(root);
  return root;
}

std::vector<TComponent*> TReader::ReadComponents(TComponent* root, TComponent* parent) {
  // This reads a run of top-level blocks into an existing root, such as components pasted in, and
  // places them on parent. The root is neither flagged nor added to Loaded here.
  assert(root);
  TParser& p = *FParser;
  std::vector<TComponent*> read;
  try {
    FRoot = root;
    FState->RootName = root->Name();
    FOwner = root;
    FParent = parent;
    FState->Current = root;
    // Text with no blocks, only end of file, returns an empty vector.
    while (p.Token() == TToken::Symbol && IsObjectKeyword(p))
      read.push_back(ReadComponent());
    if (p.Token() != TToken::EndOfFile) p.ErrorExpected(QStringLiteral("'object'"));
    FinishRead();
  } catch (...) {
    Rollback();
    throw;
  }
  return read;
}

void TReader::FinishRead() {
  // References are fixed first, so each Loaded sees its references set. csReading is cleared on
  // every component before any Loaded runs, so a Loaded that touches another component finds it no
  // longer reading. Components that vanished during the read are skipped.
  FixupReferences();
  for (const auto& c : FState->Loaded)
    if (TComponent* comp = c.Get()) comp->ExcludeState(csReading);
  for (const auto& c : FState->Loaded)
    if (TComponent* comp = c.Get()) comp->Loaded();
}

void TReader::Rollback() noexcept {
  // Entries are walked newest first. A component touched twice, for example an inline root reached
  // again, therefore ends with the flags it had before its first touch.
  for (auto it = FState->Touched.rbegin(); it != FState->Touched.rend(); ++it) {
    TComponent* c = it->Component.Get();
    if (!c) continue;
    // Only these three flags are set directly; csAncestor and csInline go through their setters
    // below.
    for (TComponentStateFlag flag : {csLoading, csReading, csFixups}) {
      if (it->Before.Contains(flag)) {
        c->IncludeState(flag);
      } else {
        c->ExcludeState(flag);
      }
    }
    // These setters pass the flag on to owned components: call them only where the read
    // changed the flag.
    const TComponentState now = c->ComponentState();
    if (now.Contains(csAncestor) != it->Before.Contains(csAncestor))
      c->SetAncestor(it->Before.Contains(csAncestor));
    if (now.Contains(csInline) != it->Before.Contains(csInline))
      c->SetInline(it->Before.Contains(csInline));
  }
  if (!FState->RootCreated && FRoot && FRoot->Name() != FState->RootName) {
    try {
      FRoot->SetName(FState->RootName);
    } catch (...) {
      // The old name was valid before the read; only a rename by a Loaded could block it.
    }
  }
  // What the failed read made goes without asking: nobody chose to delete it (a report being
  // designed would otherwise ask whether it may be deleted).
  for (auto it = FState->Created.rbegin(); it != FState->Created.rend(); ++it)
    if (TComponent* c = it->Get()) TComponentDeleter{}(c);
  // The lists are emptied so that nothing is left pointing at the deleted components.
  FState->Created.clear();
  FState->Loaded.clear();
  FState->Fixups.clear();
}

void TReader::ReadData(TComponent* instance) {
  // Properties come first and stop at the first block keyword. Children are then read with the
  // owner and parent the instance chooses; a null child owner falls back to the root. The caller's
  // owner, parent and current component are restored afterwards, so the enclosing block continues
  // with its own.
  TParser& p = *FParser;
  TComponent* const savedCurrent = FState->Current;
  FState->Current = instance;
  for (;;) {
    if (p.Token() == TToken::EndOfFile || (p.Token() == TToken::Symbol && IsKeyword(p))) break;
    ReadProperty(instance);
  }
  TComponent* const savedOwner = FOwner;
  TComponent* const savedParent = FParent;
  FParent = instance->GetChildParent();
  FOwner = instance->GetChildOwner();
  if (!FOwner) FOwner = FRoot;
  while (p.Token() == TToken::Symbol && IsObjectKeyword(p))
    ReadComponent();
  FOwner = savedOwner;
  FParent = savedParent;
  FState->Current = savedCurrent;
  // The block must close with end. Reaching end of file first is a parse error here.
  p.CheckSymbolIs(kEnd);
  p.NextToken();
}

TComponent* TReader::ReadComponent() {
  TParser& p = *FParser;
  EnterNesting();
  const THeader header = ReadHeader();
  const int line = header.Line;
  const QString& name = header.Name;
  const bool isInherited = header.Inherited;
  const bool isInline = header.Inline;
  const int childPos = header.ChildPos;

  // An inherited block must find a component of that name in the current owner. An inline block
  // reuses such a component when there is one and otherwise creates it. An unnamed inherited block
  // can never match.
  TComponent* owner = FOwner;
  TComponent* c = nullptr;
  if (isInherited || isInline) {
    c = owner && !name.isEmpty() ? owner->FindComponent(name) : nullptr;
    if (!c && isInherited) p.ErrorAt(line, QStringLiteral("Ancestor for '%1' not found").arg(name));
  }
  bool alreadyRead = false;
  if (c) {
    // The existing component's flags are recorded before this read changes them.
    FState->Touched.push_back({c, c->ComponentState()});
    // A component that was already read in this read is not added to Loaded again, so its Loaded
    // runs once.
    alreadyRead = std::any_of(FState->Loaded.begin(), FState->Loaded.end(),
                              [c](const auto& loaded) { return loaded.Get() == c; });
  } else {
    c = CreateComponent(header, owner);
    // A new component is named at once, so later blocks and references can find it. A duplicate
    // name is reported at the header line.
    if (!name.isEmpty()) GuardAt(p, line, [&] { c->SetName(name); });
  }
  c->IncludeState(csLoading);
  c->IncludeState(csReading);
  if (isInherited) c->SetAncestor(true);
  if (isInline) c->SetInline(true);
  if (!alreadyRead) FState->Loaded.emplace_back(c);
  GuardAt(p, line, [&] {
    try {
      // Placing needs both a component that takes a parent and a current parent; ReadComponents
      // may pass a null parent.
      if (c->HasParent() && FParent) c->SetParentComponent(FParent);
    } catch (const EAbort& e) {
      // The file is at fault: the component's own reason when it gives one, else the placement.
      p.ErrorAt(line,
                e.Message() != EAbort().Message()
                    ? e.Message()
                    : QStringLiteral("%1 (%2) cannot be placed on %3 (%4)")
                          .arg(c->Name(), c->ClassName(), FParent->Name(), FParent->ClassName()));
    }
    // The child order is applied only after the component has been placed on its parent.
    if (childPos >= 0 && FParent) FParent->SetChildOrder(c, childPos);
  });
  // The component's own properties and children follow its header.
  c->ReadState(*this);
  LeaveNesting();
  return c;
}

QString TReader::ReadDottedIdent() {
  // Each part must be a symbol. For example, Font . Style gives "Font.Style".
  TParser& p = *FParser;
  p.CheckSymbol();
  QString ident = p.TokenString();
  p.NextToken();
  while (p.IsChar('.')) {
    p.NextToken();
    p.CheckSymbol();
    ident += QLatin1Char('.') + p.TokenString();
    p.NextToken();
  }
  return ident;
}

namespace {

// The DesignInfo of a component that publishes no Left of its own (a non-visual component, whose
// icon the designer places) as the values "Left" and "Top", each written when it differs from the
// ancestor's.
void DefineDesignInfo(TFiler& filer, TComponent* component) {
  // Components that publish Left keep their position there. A null component has nothing to
  // define.
  if (!component || GetPropInfo(component, QStringLiteral("Left"))) return;
  const auto* ancestor = dynamic_cast<const TComponent*>(filer.Ancestor());
  // With no ancestor the comparison value is 0, so a half that is 0 is not written.
  const std::int32_t inherited = ancestor ? ancestor->DesignInfo() : 0;
  using THalf = int (*)(std::int32_t);
  const auto define = [&](const QString& name, THalf half, bool left) {
    filer.DefineProperty(
        name,
        [component, left](TReader& reader) {
          // Each reader sets one half and keeps the other from the current value. Reading Left =
          // 10 while Top holds 20 gives MakeDesignInfo(10, 20).
          const std::int32_t info = component->DesignInfo();
          const int value = reader.ReadInteger();
          component->SetDesignInfo(left ? MakeDesignInfo(value, DesignInfoTop(info))
                                        : MakeDesignInfo(DesignInfoLeft(info), value));
        },
        [component, half](TWriter& writer) { writer.WriteInteger(half(component->DesignInfo())); },
        half(component->DesignInfo()) != half(inherited));
  };
  define(QStringLiteral("Left"), &DesignInfoLeft, true);
  define(QStringLiteral("Top"), &DesignInfoTop, false);
}

} // namespace

void TReader::ReadProperty(TPersistent* instance) {
  // The path is walked through class-typed properties to the object that holds the last name.
  // "Font.Color = clRed" sets Color on Font's object. "Lines.Strings = (...)" fills the string
  // list directly. A name that is not published is offered to DefineProperties through FPropName;
  // whichever definer reads the value clears it, so a name still set afterwards was claimed by
  // nobody.
  TParser& p = *FParser;
  const int line = p.SourceLine();
  const QString path = ReadDottedIdent();
  p.CheckChar('=');
  p.NextToken();

  const QStringList parts = path.split(QLatin1Char('.'));
  const auto unknown = [&] {
    p.ErrorAt(line, QStringLiteral("Property %1 does not exist").arg(path));
  };
  TObject* target = instance;
  for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
    const TPropInfo* info = GetPropInfo(target, parts.at(i));
    if (!info) unknown();
    // The Strings form applies only when it is the last part, directly after the string-list
    // property.
    if (info->Kind() == pkStringList && i + 2 == parts.size() && SameText(parts.last(), kStrings)) {
      auto* strings = dynamic_cast<TStrings*>(info->GetObject(target));
      if (!strings) unknown();
      ReadStringList(strings);
      return;
    }
    if (info->Kind() != pkClass) unknown();
    target = info->GetObject(target);
    if (!target) unknown();
  }
  const QString& last = parts.last();
  if (const TPropInfo* info = GetPropInfo(target, last)) {
    ReadPropValue(target, *info);
    return;
  }
  auto* persistent = dynamic_cast<TPersistent*>(target);
  if (!persistent) unknown();
  FPropName = last;
  // Design info is defined only for the component's own properties, matching the writer's
  // empty-prefix check.
  if (target == instance) DefineDesignInfo(*this, dynamic_cast<TComponent*>(instance));
  // DefineDesignInfo may already have consumed the name (Left or Top), in which case
  // DefineProperties is not asked.
  if (!FPropName.isEmpty()) persistent->DefineProperties(*this);
  if (!FPropName.isEmpty()) {
    FPropName.clear();
    unknown();
  }
}

void TReader::ReadPropValue(TObject* instance, const TPropInfo& info) {
  // Each value is parsed first and then applied inside set, so a setter's error is reported at the
  // property's line rather than at a later token.
  TParser& p = *FParser;
  const int line = p.SourceLine();
  const auto set = [&](auto&& f) { GuardAt(p, line, f); };
  switch (info.Kind()) {
  case pkBoolean: {
    const bool value = ReadBoolean();
    set([&] { info.SetOrd(instance, value ? 1 : 0); });
    break;
  }
  case pkChar: {
    const QChar value = ReadChar();
    set([&] { info.SetOrd(instance, value.unicode()); });
    break;
  }
  case pkEnumeration: {
    if (p.Token() != TToken::Symbol) PropValueError();
    // The enumerator name is looked up in the property's enum type. An unknown name, or a property
    // with no enum type, is a value error.
    const int value = info.EnumType() ? info.EnumType()->ValueOf(p.TokenString()) : -1;
    if (value < 0) PropValueError();
    p.NextToken();
    set([&] { info.SetOrd(instance, value); });
    break;
  }
  case pkSet:
    ReadSetValue(instance, info);
    break;
  case pkInteger:
  case pkInt64: {
    std::int64_t value = 0;
    // A symbol is mapped through the property's ident table. Without a table, a symbol fails in
    // the integer readers below.
    if (p.Token() == TToken::Symbol && info.Idents()) {
      // A named value (clBtnFace); the number itself is accepted too.
      if (!info.Idents()->IdentToInt(p.TokenString(), value)) PropValueError();
      p.NextToken();
    } else {
      // pkInteger is read as 32 bits. Unsigned 64-bit properties go through ReadUInt64, and other
      // 64-bit ones through ReadInt64.
      value = info.Kind() == pkInteger ? ReadInteger()
              : info.IsUnsigned()      ? static_cast<std::int64_t>(ReadUInt64())
                                       : ReadInt64();
    }
    set([&] { info.SetOrd(instance, value); });
    break;
  }
  case pkFloat: {
    const double value = ReadFloat();
    set([&] { info.SetFloat(instance, value); });
    break;
  }
  case pkString: {
    const QString value = ReadString();
    set([&] { info.SetStr(instance, value); });
    break;
  }
  case pkStringList: {
    auto* strings = dynamic_cast<TStrings*>(info.GetObject(instance));
    if (!strings || !p.IsChar('(')) PropValueError();
    ReadStringList(strings);
    break;
  }
  case pkClass: {
    // In value position a class property accepts only a collection written in < >; other
    // sub-objects are written as dotted properties.
    auto* collection = dynamic_cast<TCollection*>(info.GetObject(instance));
    if (!collection || !p.IsChar('<')) PropValueError();
    ReadCollection(collection);
    break;
  }
  case pkComponent: {
    if (p.Token() != TToken::Symbol) PropValueError();
    // nil is applied at once. A named reference is deferred to FixupReferences, because its target
    // may appear later in the text.
    if (p.TokenSymbolIs(QStringLiteral("nil"))) {
      p.NextToken();
      set([&] { info.SetObject(instance, nullptr); });
      break;
    }
    const QString path = ReadDottedIdent();
    FState->Fixups.push_back({instance, FState->Current, &info, path, line});
    break;
  }
  case pkEvent: {
    if (p.Token() != TToken::Symbol) PropValueError();
    QString handler = p.TokenString();
    // nil clears the handler. SetMethodProp resolves the handler name against the root.
    if (SameText(handler, QStringLiteral("nil"))) handler.clear();
    p.NextToken();
    set([&] { SetMethodProp(instance, &info, FRoot, handler); });
    break;
  }
  }
}

void TReader::ReadSetValue(TObject* instance, const TPropInfo& info) {
  // For example, "[fsBold, fsItalic]" with values 0 and 1 gives mask 3, and "[]" gives 0. A name
  // repeated sets the same bit again. After a comma another name must follow.
  TParser& p = *FParser;
  const int line = p.SourceLine();
  if (!p.IsChar('[')) PropValueError();
  p.NextToken();
  std::uint64_t mask = 0;
  if (!p.IsChar(']')) {
    for (;;) {
      p.CheckSymbol();
      const int value = info.EnumType() ? info.EnumType()->ValueOf(p.TokenString()) : -1;
      // The bound keeps the shift within the 64-bit mask.
      if (value < 0 || value >= MaxSetElements) PropValueError();
      mask |= std::uint64_t{1} << value;
      p.NextToken();
      if (!p.IsChar(',')) break;
      p.NextToken();
    }
  }
  p.CheckChar(']');
  p.NextToken();
  GuardAt(p, line, [&] { info.SetOrd(instance, static_cast<std::int64_t>(mask)); });
}

void TReader::ReadStringList(TStrings* strings) {
  // The whole list is parsed before the target is touched, so a syntax error leaves the strings as
  // they were. The target is then cleared and refilled inside BeginUpdate, and EndUpdate also runs
  // when Add throws.
  const int line = FParser->SourceLine();
  ReadListBegin();
  QStringList lines;
  while (!EndOfList())
    lines.append(ReadString());
  ReadListEnd();
  GuardAt(*FParser, line, [&] {
    strings->BeginUpdate();
    try {
      strings->Clear();
      for (const QString& s : lines)
        strings->Add(s);
    } catch (...) {
      strings->EndUpdate();
      throw;
    }
    strings->EndUpdate();
  });
}

void TReader::ReadCollection(TCollection* collection) {
  TParser& p = *FParser;
  // Reading a collection again would free items that pending references point into.
  if (std::find(FState->CollectionsRead.begin(), FState->CollectionsRead.end(), collection) !=
      FState->CollectionsRead.end())
    PropValueError();
  // The '>' pushed here makes value lists inside items end only at their own closer.
  FState->CollectionsRead.push_back(collection);
  p.CheckChar('<');
  p.NextToken();
  EnterNesting();
  FState->Closers.push_back('>');
  collection->BeginUpdate();
  try {
    // Existing items are cleared first, so the text replaces the collection instead of appending
    // to it.
    collection->Clear();
    while (!p.IsChar('>')) {
      p.CheckSymbolIs(kItem);
      p.NextToken();
      TCollectionItem* item = nullptr;
      // Each "item" adds one item, whose properties are read until its end.
      GuardAt(p, p.SourceLine(), [&] { item = collection->Add(); });
      while (!p.TokenSymbolIs(kEnd))
        ReadProperty(item);
      p.NextToken();
    }
  } catch (...) {
    collection->EndUpdate();
    throw;
  }
  collection->EndUpdate();
  FState->Closers.pop_back();
  LeaveNesting();
  p.NextToken();
}

void TReader::FixupReferences() {
  // This runs after the whole text is read, so references to components declared later resolve. A
  // miss is an error that names the property and its holder, except for a reference into a module
  // that is not loaded yet.
  for (const TState::TFixup& f : FState->Fixups) {
    TComponent* target = ResolveReference(FRoot, f.Path);
    if (!target) {
      const QString module = f.Path.section(QLatin1Char('.'), 0, 0);
      // Only dotted paths can wait. "Form2.Button1" with no Form2 anywhere waits, while a plain
      // "Button9" that is not found is an error at once.
      const bool moduleMissing = f.Path.contains(QLatin1Char('.')) &&
                                 !FRoot->FindComponent(module) &&
                                 !SameText(FRoot->Name(), module) && !FindGlobalComponent(module);
      // A reference of a component into a module that is not loaded yet waits for it.
      if (moduleMissing && f.Instance == f.Holder) {
        Registry().Purge();
        Registry().Pending.push_back({f.Holder, f.Prop, f.Path});
        continue;
      }
      // Which property of which component named it: the line alone does not say.
      const QString holder = f.Holder && !f.Holder->Name().isEmpty() ? f.Holder->Name()
                             : f.Holder                              ? f.Holder->ClassName()
                                                                     : QString();
      FParser->ErrorAt(f.Line, QStringLiteral("Component %1 not found (the %2 of %3)")
                                   .arg(f.Path, f.Prop->Name(), holder));
    }
    // The setter runs at the reference's line, so a target of the wrong class is reported there.
    GuardAt(*FParser, f.Line, [&] { f.Prop->SetObject(f.Instance, target); });
  }
  // Clearing keeps a later Rollback or a second pass from applying these references again.
  FState->Fixups.clear();
}

// Values.

TValueType TReader::NextValue() const {
  // This peeks at the value without consuming it. An integer takes the smallest signed width that
  // holds it: 100 is vaInt8, 200 vaInt16, 70000 vaInt32 and 5000000000 vaInt64. A string with any
  // character above 0xFF is vaWString. Other characters and end of file give vaNull.
  const TParser& p = *FParser;
  switch (p.Token()) {
  case TToken::Integer: {
    const std::int64_t v = p.TokenInt();
    if (v >= std::numeric_limits<std::int8_t>::min() &&
        v <= std::numeric_limits<std::int8_t>::max())
      return vaInt8;
    if (v >= std::numeric_limits<std::int16_t>::min() &&
        v <= std::numeric_limits<std::int16_t>::max())
      return vaInt16;
    if (v >= std::numeric_limits<std::int32_t>::min() &&
        v <= std::numeric_limits<std::int32_t>::max())
      return vaInt32;
    return vaInt64;
  }
  case TToken::Float:
    return vaExtended;
  case TToken::String:
    for (QChar c : p.TokenString())
      if (c.unicode() > 0xFF) return vaWString;
    return vaString;
  case TToken::Symbol:
    if (p.TokenSymbolIs(QStringLiteral("True"))) return vaTrue;
    if (p.TokenSymbolIs(QStringLiteral("False"))) return vaFalse;
    if (p.TokenSymbolIs(QStringLiteral("nil"))) return vaNil;
    if (p.TokenSymbolIs(QStringLiteral("Null"))) return vaNull;
    return vaIdent;
  case TToken::Char:
    if (p.IsChar('(')) return vaList;
    if (p.IsChar('[')) return vaSet;
    if (p.IsChar('<')) return vaCollection;
    if (p.IsChar('{')) return vaBinary;
    return vaNull;
  case TToken::EndOfFile:
    return vaNull;
  }
  return vaNull;
}

TValueType TReader::ReadValue() {
  // Lists and collections have only their opener consumed, so the caller reads their contents. For
  // vaNull, the symbol Null is consumed, or else the closer on top of Closers. Any other value is
  // skipped whole, so only its type is returned.
  const TValueType type = NextValue();
  switch (type) {
  case vaList:
    ReadListBegin();
    break;
  case vaCollection:
    FParser->NextToken();
    EnterNesting();
    FState->Closers.push_back('>');
    break;
  case vaNull:
    if (FParser->Token() == TToken::Symbol) {
      FParser->NextToken();
    } else {
      ReadListEnd();
    }
    break;
  default:
    SkipValue();
    break;
  }
  return type;
}

void TReader::SkipValue() {
  // One value of any kind is consumed, recursing into lists and collections. Collection items are
  // skipped as name = value pairs, with no object touched. A bare closer gives vaNull and is a
  // value error.
  TParser& p = *FParser;
  switch (NextValue()) {
  case vaList:
    ReadListBegin();
    while (!EndOfList())
      SkipValue();
    ReadListEnd();
    break;
  case vaCollection:
    p.NextToken();
    EnterNesting();
    while (!p.IsChar('>')) {
      p.CheckSymbolIs(kItem);
      p.NextToken();
      while (!p.TokenSymbolIs(kEnd)) {
        ReadDottedIdent();
        p.CheckChar('=');
        p.NextToken();
        SkipValue();
      }
      p.NextToken();
    }
    LeaveNesting();
    p.NextToken();
    break;
  case vaSet:
    p.NextToken();
    while (!p.IsChar(']')) {
      p.CheckSymbol();
      p.NextToken();
      if (!p.IsChar(',')) break;
      p.NextToken();
    }
    p.CheckChar(']');
    p.NextToken();
    break;
  case vaBinary:
    p.ReadBinary();
    break;
  case vaInt8:
  case vaInt16:
  case vaInt32:
  case vaInt64:
  case vaExtended:
    p.NextToken();
    break;
  case vaString:
  case vaWString:
    ReadString();
    break;
  case vaIdent:
  case vaTrue:
  case vaFalse:
  case vaNil:
    ReadIdent();
    break;
  default:
    PropValueError();
  }
}

void TReader::ReadListBegin() {
  // Each opened list adds a nesting level and pushes ')' for EndOfList and ReadListEnd.
  FParser->CheckChar('(');
  FParser->NextToken();
  EnterNesting();
  FState->Closers.push_back(')');
}

bool TReader::EndOfList() const {
  const TParser& p = *FParser;
  // End of file counts as the end of a list, so loops stop there and ReadListEnd then reports the
  // missing closer.
  if (p.Token() == TToken::EndOfFile) return true;
  // When no list is open, either closer ends one.
  if (FState->Closers.empty()) return p.IsChar(')') || p.IsChar('>');
  return p.IsChar(FState->Closers.back());
}

void TReader::ReadListEnd() {
  // When no list is open, ')' is expected and nothing is popped.
  const char closer = FState->Closers.empty() ? ')' : FState->Closers.back();
  FParser->CheckChar(closer);
  FParser->NextToken();
  if (!FState->Closers.empty()) {
    FState->Closers.pop_back();
    LeaveNesting();
  }
}

int TReader::ReadInteger() {
  const TParser& p = *FParser;
  if (p.Token() != TToken::Integer) PropValueError();
  std::int64_t value = p.TokenInt();
  // $80000000..$FFFFFFFF are the negative 32-bit values written in hex.
  if (p.TokenIsHex() && value > std::numeric_limits<std::int32_t>::max() &&
      value <= std::int64_t(std::numeric_limits<std::uint32_t>::max()))
    value = static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
  if (value < std::numeric_limits<std::int32_t>::min() ||
      value > std::numeric_limits<std::int32_t>::max())
    PropValueError();
  FParser->NextToken();
  return static_cast<int>(value);
}

std::int64_t TReader::ReadInt64() {
  if (FParser->Token() != TToken::Integer) PropValueError();
  // The parser's 64-bit value is taken as it is, with no range check of its own.
  const std::int64_t value = FParser->TokenInt();
  FParser->NextToken();
  return value;
}

std::uint64_t TReader::ReadUInt64() {
  TParser& p = *FParser;
  if (p.Token() != TToken::Integer) PropValueError();
  std::uint64_t value = 0;
  if (p.TokenIsHex()) {
    value = static_cast<std::uint64_t>(p.TokenInt());
  } else {
    // Decimal text is parsed again as unsigned, so values above the int64 range, up to
    // 18446744073709551615, are read in full. A minus sign or trailing characters make from_chars
    // fail or stop short, and either is a value error.
    const QByteArray ascii = p.TokenString().toLatin1();
    const char* last = ascii.constData() + ascii.size();
    const auto [ptr, ec] = std::from_chars(ascii.constData(), last, value, 10);
    if (ec != std::errc() || ptr != last) PropValueError();
  }
  p.NextToken();
  return value;
}

double TReader::ReadFloat() {
  TParser& p = *FParser;
  double value = 0;
  // Integers are accepted as floats. The symbols NAN and INF give the quiet NaN and positive
  // infinity.
  if (p.Token() == TToken::Integer || p.Token() == TToken::Float) {
    value = p.TokenFloat();
  } else if (p.TokenSymbolIs(kNaN)) {
    value = std::numeric_limits<double>::quiet_NaN();
  } else if (p.TokenSymbolIs(kInf)) {
    value = std::numeric_limits<double>::infinity();
  } else {
    PropValueError();
  }
  p.NextToken();
  return value;
}

bool TReader::ReadBoolean() {
  TParser& p = *FParser;
  bool value = false;
  // Only the symbols True and False are accepted.
  if (p.TokenSymbolIs(QStringLiteral("True"))) {
    value = true;
  } else if (!p.TokenSymbolIs(QStringLiteral("False"))) {
    PropValueError();
  }
  p.NextToken();
  return value;
}

QChar TReader::ReadChar() {
  TParser& p = *FParser;
  // A char is a string token of exactly one character.
  if (p.Token() != TToken::String || p.TokenString().size() != 1) PropValueError();
  const QChar value = p.TokenString().at(0);
  p.NextToken();
  return value;
}

QString TReader::ReadString() {
  TParser& p = *FParser;
  if (p.Token() != TToken::String) PropValueError();
  const int line = p.SourceLine();
  // Parts joined by '+' across lines, as WriteString breaks long values, form one string. The
  // length is checked before each append, so a joined text never exceeds the bound.
  QString value = p.TokenString();
  // Refused before the parts are joined into a text past the bound.
  const auto tooLong = [&](qsizetype more) {
    if (value.size() + more > TParser::MaxValueLength()) p.ValueTooLong(line);
  };
  tooLong(0);
  p.NextToken();
  while (p.IsChar('+')) {
    p.NextToken();
    if (p.Token() != TToken::String) p.ErrorExpected(QStringLiteral("string"));
    tooLong(p.TokenString().size());
    value += p.TokenString();
    p.NextToken();
  }
  return value;
}

QString TReader::ReadIdent() {
  if (FParser->Token() != TToken::Symbol) PropValueError();
  return ReadDottedIdent();
}

QByteArray TReader::ReadBinaryValue() {
  // The value must start at '{'; the parser then decodes the whole binary block.
  if (!FParser->IsChar('{')) PropValueError();
  return FParser->ReadBinary();
}

void TReader::DefineProperty(const QString& name, const TReaderProc& readData,
                             const TWriterProc& /*writeData*/, bool /*hasData*/) {
  // Only the definer whose name matches the pending name runs. Clearing FPropName first marks the
  // property as claimed and turns later definitions in the same pass into no-ops. The write side
  // and hasData play no part in reading.
  if (FPropName.isEmpty() || !readData || !SameText(name, FPropName)) return;
  FPropName.clear();
  GuardAt(*FParser, FParser->SourceLine(), [&] { readData(*this); });
}

void TReader::DefineBinaryProperty(const QString& name, const TStreamProc& readData,
                                   const TStreamProc& /*writeData*/, bool /*hasData*/) {
  if (FPropName.isEmpty() || !readData || !SameText(name, FPropName)) return;
  FPropName.clear();
  const int line = FParser->SourceLine();
  // The decoded bytes are handed to readData in a memory stream positioned at its start.
  const QByteArray bytes = ReadBinaryValue();
  TMemoryStream stream;
  if (!bytes.isEmpty()) stream.WriteBuffer(bytes.constData(), bytes.size());
  stream.SetPosition(0);
  GuardAt(*FParser, line, [&] { readData(stream); });
}

// --- TWriter ---------------------------------------------------------------------------------

namespace {

// Sets csWriting on a component while it is written.
class TWritingScope {
public:
  explicit TWritingScope(TComponent* c)
      : FComponent(c), FWasWriting(c->ComponentState().Contains(csWriting)) {
    c->IncludeState(csWriting);
  }
  ~TWritingScope() {
    if (!FWasWriting) FComponent->ExcludeState(csWriting);
  }
  TWritingScope(const TWritingScope&) = delete;
  TWritingScope& operator=(const TWritingScope&) = delete;

private:
  TComponent* FComponent;
  bool FWasWriting;
};

bool SameFloat(double a, double b) {
  // Equal values must also share a sign, so 0.0 and -0.0 differ and -0.0 is written. Two NaNs
  // count as the same, so a NaN matching the ancestor's is not written.
  return a == b ? std::signbit(a) == std::signbit(b) : (std::isnan(a) && std::isnan(b));
}

// The name path of c as written in a form of lookupRoot: "Name" for a component of the root (or
// the root itself), "Module.Name" for one of another module; "" when c cannot be named. A module
// is the topmost named owner: the unnamed, unowned component that holds modules (the
// application) is not part of the path.
QString ReferencePath(TComponent* c, TComponent* lookupRoot) {
  if (!c) return {};
  if (c == lookupRoot) return c->Name();
  QStringList names{c->Name()};
  // For example, Button1 owned by Form2, which is owned by the unnamed, unowned application, gives
  // "Form2.Button1". The walk stops at lookupRoot, so a component of the root gives just
  // "Button1".
  for (TComponent* o = c->Owner(); o && o != lookupRoot; o = o->Owner()) {
    if (o->Name().isEmpty() && !o->Owner()) break;
    names.prepend(o->Name());
  }
  // An empty name anywhere along the path makes the whole path unusable.
  for (const QString& n : names)
    if (n.isEmpty()) return {};
  return names.join(QLatin1Char('.'));
}

// A reference path with the root's own name replaced, so that references to the root of a
// form and to the root of its ancestor compare equal.
QString ComparablePath(TComponent* c, TComponent* lookupRoot) {
  if (c && c == lookupRoot) return QStringLiteral("<root>");
  return ReferencePath(c, lookupRoot);
}

} // namespace

TWriter::TWriter() {
  // The hooks must be in place before any WriteState calls back into this writer.
  InstallStreamingHooks();
}

TWriter::~TWriter() = default;

void TWriter::WriteIndent() {
  // Each nesting level indents two spaces.
  FText += QString(FNesting * 2, QLatin1Char(' '));
}

void TWriter::NewLine() {
  FText += QLatin1Char('\n');
  WriteIndent();
}

void TWriter::WriteRootComponent(TComponent* root, TComponent* ancestor) {
  // The root is also the base for reference paths. The ancestor is the form whose values are not
  // repeated in the output.
  FRoot = root;
  FLookupRoot = root;
  FRootAncestor = ancestor;
  WriteComponent(root);
}

void TWriter::WriteComponent(TComponent* component) {
  // The depth limit matches the reader's, so written text can be read back. A component's ancestor
  // is the root ancestor's component of the same name. The keyword prefers inline, then inherited,
  // then object. The child position is not written.
  if (FComponentDepth >= TReader::MaxNesting)
    throw EWriteError(QStringLiteral("Components nested too deeply"));
  TComponent* ancestor = nullptr;
  if (component == FRoot) {
    ancestor = FRootAncestor;
  } else if (FRootAncestor && !component->Name().isEmpty()) {
    ancestor = FRootAncestor->FindComponent(component->Name());
  }
  TWritingScope writing(component);
  WriteIndent();
  QString keyword = kObject;
  if (component->ComponentState().Contains(csInline)) {
    keyword = kInline;
  } else if (ancestor) {
    keyword = kInherited;
  }
  FText += keyword + QLatin1Char(' ');
  if (!component->Name().isEmpty()) FText += component->Name() + QStringLiteral(": ");
  FText += component->ClassName() + QLatin1Char('\n');
  ++FNesting;
  // The ancestor is swapped for the component's own while its properties and children are written,
  // and the previous one is restored for the rest of the parent's block.
  TComponent* const savedAncestor = FComponentAncestor;
  FComponentAncestor = ancestor;
  ++FComponentDepth;
  component->WriteState(*this);
  --FComponentDepth;
  FComponentAncestor = savedAncestor;
  --FNesting;
  WriteIndent();
  FText += kEnd + QLatin1Char('\n');
}

void TWriter::WriteData(TComponent* instance) {
  // Properties are written before the children, and the children come in the order GetChildren
  // reports them with the root as lookup.
  WriteProperties(instance, FComponentAncestor, QString());
  instance->GetChildren([this](TComponent* child) { WriteComponent(child); }, FRoot);
}

void TWriter::WriteProperties(TObject* instance, TObject* ancestor, const QString& prefix) {
  // Nested sub-objects are bounded like components, and the count is restored on every exit path.
  if (++FSubObjectDepth > TReader::MaxNesting) {
    --FSubObjectDepth;
    throw EWriteError(QStringLiteral("Sub-objects nested too deeply"));
  }
  try {
    // Only stored published properties are written, each compared with the ancestor's value.
    for (const TPropInfo* info : GetPropList(instance))
      if (IsStoredProp(instance, info)) WriteProperty(instance, ancestor, *info, prefix);
    if (auto* persistent = dynamic_cast<TPersistent*>(instance)) {
      TPersistent* const savedAncestor = FAncestor;
      const QString savedPrefix = FPrefix;
      // FAncestor and FPrefix let DefineProperty write prefixed names such as "Font.Name" and let
      // DefineProperties compare with the ancestor's sub-object. Both are restored even when a
      // definer throws.
      FAncestor = dynamic_cast<TPersistent*>(ancestor);
      FPrefix = prefix;
      try {
        // Design info is defined only at the top level, matching the reader.
        if (prefix.isEmpty()) DefineDesignInfo(*this, dynamic_cast<TComponent*>(instance));
        persistent->DefineProperties(*this);
      } catch (...) {
        FAncestor = savedAncestor;
        FPrefix = savedPrefix;
        throw;
      }
      FAncestor = savedAncestor;
      FPrefix = savedPrefix;
    }
  } catch (...) {
    --FSubObjectDepth;
    throw;
  }
  --FSubObjectDepth;
}

QString TWriter::CollectionText(TCollection* collection) {
  // A fresh writer with an unnamed property renders the collection on its own, so two collections
  // can be compared by their written text.
  TWriter writer;
  writer.BeginProperty(QString());
  writer.WriteCollection(collection);
  writer.EndProperty();
  return writer.FText;
}

void TWriter::WriteProperty(TObject* instance, TObject* ancestor, const TPropInfo& info,
                            const QString& prefix) {
  // Each kind is written only when it differs from the ancestor or, with no ancestor, when it is
  // not the default or is not empty.
  const QString name = prefix + info.Name();
  switch (info.Kind()) {
  case pkClass: {
    TObject* sub = info.GetObject(instance);
    if (!sub) return;
    TObject* ancestorSub = ancestor ? info.GetObject(ancestor) : nullptr;
    if (auto* collection = dynamic_cast<TCollection*>(sub)) {
      auto* ancestorCollection = dynamic_cast<TCollection*>(ancestorSub);
      // Against an ancestor the collections are compared by their text. With no ancestor, an empty
      // collection is skipped.
      if (ancestorCollection ? CollectionText(collection) == CollectionText(ancestorCollection)
                             : collection->Count() == 0)
        return;
      BeginProperty(name);
      WriteCollection(collection);
      EndProperty();
      return;
    }
    // Other sub-objects are written as their own properties under a dotted prefix, compared with
    // the ancestor's sub-object.
    WriteProperties(sub, ancestorSub, name + QLatin1Char('.'));
    return;
  }
  case pkStringList: {
    auto* strings = dynamic_cast<TStrings*>(info.GetObject(instance));
    if (!strings) return;
    auto* ancestorStrings = ancestor ? dynamic_cast<TStrings*>(info.GetObject(ancestor)) : nullptr;
    if (ancestorStrings ? strings->Equals(*ancestorStrings) : strings->Count() == 0) return;
    BeginProperty(name + QLatin1Char('.') + kStrings);
    WriteListBegin();
    for (int i = 0; i < strings->Count(); ++i)
      WriteString(strings->Get(i));
    WriteListEnd();
    EndProperty();
    return;
  }
  case pkComponent: {
    auto* target = dynamic_cast<TComponent*>(info.GetObject(instance));
    const QString path = ReferencePath(target, FLookupRoot);
    // A reference the form cannot name would be lost on reading: refuse to write the form.
    if (target && path.isEmpty())
      throw EWriteError(
          QStringLiteral("Property %1 refers to a component without a name path").arg(name));
    if (ancestor) {
      auto* ancestorTarget = dynamic_cast<TComponent*>(info.GetObject(ancestor));
      // Comparable paths make a reference to the form's own root equal a reference to the
      // ancestor's root. When a target is cleared but the ancestor has one, nil is written.
      if (ComparablePath(target, FLookupRoot) == ComparablePath(ancestorTarget, FRootAncestor))
        return;
    } else if (!target) {
      return;
    }
    BeginProperty(name);
    if (target && !path.isEmpty()) {
      WriteIdent(path);
    } else {
      WriteIdent(QStringLiteral("nil"));
    }
    EndProperty();
    return;
  }
  case pkEvent: {
    const QString handler = GetMethodProp(instance, &info);
    // A handler cleared against an ancestor that has one is written as nil.
    if (ancestor ? handler == GetMethodProp(ancestor, &info) : handler.isEmpty()) return;
    BeginProperty(name);
    WriteIdent(handler.isEmpty() ? QStringLiteral("nil") : handler);
    EndProperty();
    return;
  }
  case pkFloat: {
    const double value = info.GetFloat(instance);
    if (ancestor ? SameFloat(value, info.GetFloat(ancestor)) : IsDefaultPropValue(instance, &info))
      return;
    BeginProperty(name);
    WriteFloat(value);
    EndProperty();
    return;
  }
  case pkString: {
    const QString value = info.GetStr(instance);
    if (ancestor ? value == info.GetStr(ancestor) : IsDefaultPropValue(instance, &info)) return;
    BeginProperty(name);
    WriteString(value);
    EndProperty();
    return;
  }
  case pkBoolean:
  case pkChar:
  case pkEnumeration:
  case pkSet:
  case pkInteger:
  case pkInt64: {
    const std::int64_t value = info.GetOrd(instance);
    // All ordinal kinds share one GetOrd comparison and are then formatted by kind.
    if (ancestor ? value == info.GetOrd(ancestor) : IsDefaultPropValue(instance, &info)) return;
    BeginProperty(name);
    switch (info.Kind()) {
    case pkBoolean:
      WriteBoolean(value != 0);
      break;
    case pkChar:
      // A char is written as a one-character string, which ReadChar reads back.
      WriteChar(QChar(char16_t(value)));
      break;
    case pkEnumeration: {
      const QString ident = info.EnumType() ? info.EnumType()->NameOf(value) : QString();
      if (ident.isEmpty())
        throw EWriteError(QStringLiteral("Invalid value %1 of property %2").arg(value).arg(name));
      WriteIdent(ident);
      break;
    }
    case pkSet: {
      BeginValue();
      QStringList names;
      // For example, mask 5 sets bits 0 and 2 and writes "[first, third]" using the enum's names.
      // A set bit with no name is refused.
      const auto mask = static_cast<std::uint64_t>(value);
      for (int bit = 0; bit < MaxSetElements; ++bit) {
        if (!(mask & (std::uint64_t{1} << bit))) continue;
        const QString ident = info.EnumType() ? info.EnumType()->NameOf(bit) : QString();
        if (ident.isEmpty())
          throw EWriteError(QStringLiteral("Invalid value %1 of property %2").arg(value).arg(name));
        names.append(ident);
      }
      FText += QLatin1Char('[') + names.join(QStringLiteral(", ")) + QLatin1Char(']');
      break;
    }
    default: {
      QString ident;
      // The ident table comes first, as with clRed. Unsigned values are formatted as uint64, so
      // large values do not appear negative.
      if (info.Idents() && info.Idents()->IntToIdent(value, ident)) {
        WriteIdent(ident);
      } else if (info.IsUnsigned()) {
        BeginValue();
        FText += QString::number(static_cast<std::uint64_t>(value));
      } else {
        WriteInteger(value);
      }
      break;
    }
    }
    EndProperty();
    return;
  }
  }
}

void TWriter::BeginProperty(const QString& name) {
  // This starts a "Name = " line and resets the counters that EndProperty checks.
  WriteIndent();
  FText += name + QStringLiteral(" = ");
  FPropertyName = name;
  FValuesInProperty = 0;
  FListDepth = 0;
}

void TWriter::EndProperty() {
  // Exactly one top-level value, with every list closed, must have been written. A definer that
  // writes two integers, or none, fails here.
  if (FListDepth != 0 || FValuesInProperty != 1)
    throw EWriteError(
        QStringLiteral("Property %1 must be written as exactly one value").arg(FPropertyName));
  FText += QLatin1Char('\n');
}

void TWriter::BeginValue() {
  // Inside a list, each value goes on its own indented line and is not counted. At the top level a
  // second value is refused.
  if (FListDepth > 0) {
    NewLine();
    return;
  }
  if (++FValuesInProperty > 1)
    throw EWriteError(
        QStringLiteral("Property %1 must be written as exactly one value").arg(FPropertyName));
}

void TWriter::WriteListBegin() {
  BeginValue();
  FText += QLatin1Char('(');
  // List items are indented one level deeper than the property.
  ++FNesting;
  ++FListDepth;
}

void TWriter::WriteListEnd() {
  if (FListDepth == 0) throw EWriteError(QStringLiteral("List end without a list"));
  --FNesting;
  --FListDepth;
  FText += QLatin1Char(')');
}

void TWriter::WriteInteger(std::int64_t value) {
  BeginValue();
  FText += QString::number(value);
}

void TWriter::WriteFloat(double value) {
  // NaN and the infinities use their keywords. to_chars gives the shortest text that reads back to
  // the same double.
  BeginValue();
  if (std::isnan(value)) {
    FText += kNaN;
    return;
  }
  if (std::isinf(value)) {
    FText += value < 0 ? kNegInf : kInf;
    return;
  }
  char buffer[64];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  QString text = QString::fromLatin1(buffer, ec == std::errc() ? end - buffer : 0);
  // A fraction or exponent keeps the value a float when it is read back.
  if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
    text += QStringLiteral(".0");
  FText += text;
}

void TWriter::WriteBoolean(bool value) {
  BeginValue();
  FText += value ? QStringLiteral("True") : QStringLiteral("False");
}

void TWriter::WriteChar(QChar value) {
  WriteString(QString(value));
}

void TWriter::WriteIdent(const QString& ident) {
  BeginValue();
  FText += ident;
}

void TWriter::WriteString(const QString& value) {
  // Runs of printable ASCII are quoted and other characters are written as #code. For example,
  // "it's" becomes 'it'#39's'. A value longer than StringLineLength starts on a new line and is
  // broken with " +", which ReadString joins back.
  BeginValue();
  const qsizetype length = value.size();
  if (length == 0) {
    FText += QStringLiteral("''");
    return;
  }
  const auto quotable = [](QChar c) {
    // The quote character is not quotable, so it is always written as #39.
    return c.unicode() >= ' ' && c.unicode() <= 127 && c != QLatin1Char('\'');
  };
  ++FNesting;
  if (length > StringLineLength) NewLine();
  qsizetype i = 0;
  qsizetype lineStart = 0;
  do {
    bool lineBreak = false;
    if (quotable(value.at(i))) {
      const qsizetype runStart = i;
      do {
        ++i;
      } while (i < length && quotable(value.at(i)) && i - lineStart < StringLineLength);
      // A quoted run is cut at the line length, and a break follows only if text remains.
      if (i - lineStart >= StringLineLength) lineBreak = true;
      FText += QLatin1Char('\'') + value.mid(runStart, i - runStart) + QLatin1Char('\'');
    } else {
      FText += QLatin1Char('#') + QString::number(value.at(i).unicode());
      ++i;
      if (i - lineStart >= StringLineLength) lineBreak = true;
    }
    if (lineBreak && i < length) {
      FText += QStringLiteral(" +");
      NewLine();
      lineStart = i;
    }
  } while (i < length);
  --FNesting;
}

void TWriter::WriteBinary(const QByteArray& data) {
  // Bytes are written as uppercase hex, BinaryBytesPerLine per line. Shorter data stays inline,
  // such as "{0A0B}", and empty data gives "{}".
  BeginValue();
  FText += QLatin1Char('{');
  ++FNesting;
  const bool multiLine = data.size() >= BinaryBytesPerLine;
  for (qsizetype at = 0; at < data.size(); at += BinaryBytesPerLine) {
    if (multiLine) NewLine();
    FText += QString::fromLatin1(data.mid(at, BinaryBytesPerLine).toHex().toUpper());
  }
  --FNesting;
  FText += QLatin1Char('}');
}

void TWriter::WriteCollection(TCollection* collection) {
  // Item properties go through BeginProperty and reset its counters, so the counters and name are
  // saved and restored. The enclosing EndProperty then sees the collection as one value.
  BeginValue();
  FText += QLatin1Char('<');
  ++FNesting;
  const int savedListDepth = FListDepth;
  const int savedValues = FValuesInProperty;
  const QString savedName = FPropertyName;
  for (int i = 0; i < collection->Count(); ++i) {
    NewLine();
    FText += kItem + QLatin1Char('\n');
    ++FNesting;
    // Items are written with no ancestor, so every non-default item property appears.
    WriteProperties(collection->Items(i), nullptr, QString());
    --FNesting;
    WriteIndent();
    FText += kEnd;
  }
  FListDepth = savedListDepth;
  FValuesInProperty = savedValues;
  FPropertyName = savedName;
  --FNesting;
  FText += QLatin1Char('>');
}

void TWriter::DefineProperty(const QString& name, const TReaderProc& /*readData*/,
                             const TWriterProc& writeData, bool hasData) {
  // Nothing is written when the definer reports no data or gives no writer.
  if (!hasData || !writeData) return;
  BeginProperty(FPrefix + name);
  writeData(*this);
  EndProperty();
}

void TWriter::DefineBinaryProperty(const QString& name, const TStreamProc& /*readData*/,
                                   const TStreamProc& writeData, bool hasData) {
  if (!hasData || !writeData) return;
  TMemoryStream stream;
  // writeData fills a memory stream, whose bytes are copied out and written as one binary value.
  writeData(stream);
  QByteArray bytes;
  if (stream.Size() > 0)
    bytes = QByteArray(static_cast<const char*>(stream.Memory()), qsizetype(stream.Size()));
  BeginProperty(FPrefix + name);
  WriteBinary(bytes);
  EndProperty();
}

// --- Convenience ----------------------------------------------------------------------------

QString WriteComponentToText(TComponent* root, TComponent* ancestor) {
  // The root's whole text is built in memory and returned.
  TWriter writer;
  writer.WriteRootComponent(root, ancestor);
  return writer.Text();
}

TComponent* ReadComponentFromText(const QString& text, TComponent* root, TComponent* owner) {
  TReader reader(text);
  return reader.ReadRootComponent(root, owner);
}

void WriteComponentToStream(TStream& stream, TComponent* root, TComponent* ancestor) {
  // The text is encoded as UTF-8, which StreamText decodes on reading.
  const QByteArray bytes = WriteComponentToText(root, ancestor).toUtf8();
  stream.WriteBuffer(bytes.constData(), bytes.size());
}

TComponent* ReadComponentFromStream(TStream& stream, TComponent* root, TComponent* owner) {
  // The stream's remainder is read as form text, into root or into a new root owned by owner.
  TReader reader(stream);
  return reader.ReadRootComponent(root, owner);
}

} // namespace platform
