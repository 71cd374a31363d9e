// The object inspector.
#include "apps/ryxdesign/Inspector.h"

#include "platform/forms/FormsBridge.h"
#include "platform/forms/UiServices.h"
#include "platform/rtl/Exceptions.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace ryxdesign {

using namespace platform;

namespace {

// Sub-properties deeper than this are not shown (a font's style elements are at depth 2).
constexpr int MaxDepth = 4;

// The first column is user-resizable from 130 pixels. Uniform row heights make every row as tall
// as the first, which EditRow's fixed-height editor depends on.
QTreeWidget* MakeTree(QWidget* Parent) {
  auto* tree = new QTreeWidget(Parent);
  tree->setColumnCount(2);
  tree->setHeaderLabels({QStringLiteral("Property"), QStringLiteral("Value")});
  tree->header()->setSectionResizeMode(0, QHeaderView::Interactive);
  tree->setColumnWidth(0, 130);
  tree->setRootIsDecorated(true);
  tree->setUniformRowHeights(true);
  return tree;
}

// For a multi-selection whose values differ, AllEqual is false and the cell is blank. A getter
// that throws shows its message in parentheses as the value.
QString ValueText(TPropertyEditor& Editor) {
  try {
    return Editor.AllEqual() ? Editor.GetValue() : QString();
  } catch (const Exception& e) {
    return QStringLiteral("(%1)").arg(e.Message());
  }
}

} // namespace

TInspector::TInspector(QWidget* Parent) : QWidget(Parent) {
  setObjectName(QStringLiteral("Inspector"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  FComponents = new QComboBox(this);
  FComponents->setObjectName(QStringLiteral("ComponentList"));
  layout->addWidget(FComponents);
  FPages = new QTabWidget(this);
  FProperties = MakeTree(FPages);
  FEvents = MakeTree(FPages);
  FPages->addTab(FProperties, QStringLiteral("Properties"));
  FPages->addTab(FEvents, QStringLiteral("Events"));
  layout->addWidget(FPages);
  for (QTreeWidget* tree : {FProperties, FEvents}) {
    // A click on any row of either page opens that row's editor. Items not in FByItem are ignored.
    connect(tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int) {
      GuardedEntry([&] {
        if (TRow* row = RowOf(item)) EditRow(row->Path);
      });
    });
  }
  // Each list entry carries the component's name as item data. A name that no longer resolves
  // selects nothing.
  connect(FComponents, &QComboBox::activated, this, [this](int index) {
    GuardedEntry([&] {
      if (!FDesigner || index < 0) return;
      if (TComponent* c = FDesigner->GetComponent(FComponents->itemData(index).toString()))
        FDesigner->SelectComponent(c);
    });
  });
}

TInspector::~TInspector() = default;

// A null designer clears every row and the component list.
void TInspector::SetDesigner(TFormDesigner* Designer) {
  FDesigner = Designer;
  Rebuild();
}

// removeItemWidget deletes the editor box. FEditing is cleared, so the next EditRow builds a new
// one.
void TInspector::CloseEditor() {
  if (!FEditing) return;
  if (TRow* row = RowOf(FEditing)) row->Tree->removeItemWidget(FEditing, 1);
  FEditing = nullptr;
}

// Rebuild deletes every row and its editor widget. Running it inside Commit would destroy the
// widget whose signal is still on the stack, so the rebuild is queued to run once control is back
// in the event loop.
void TInspector::Rebuild() {
  if (FCommitting) {
    // Not while a row's editor is in its own signal: after it.
    QMetaObject::invokeMethod(
        this, [this] { Rebuild(); }, Qt::QueuedConnection);
    return;
  }
  // The editor is closed before the trees are cleared, because clear deletes the item FEditing
  // points to.
  CloseEditor();
  FProperties->clear();
  FEvents->clear();
  FByItem.clear();
  // FRows owns the property editors and FByItem only points into it, so both are emptied together.
  FRows.clear();
  FillComponentList();
  if (!FDesigner) return;
  std::vector<TPersistent*> selection;
  for (TComponent* c : FDesigner->Selection())
    selection.push_back(c);
  if (selection.empty()) return;
  // The third argument picks the page: false lists properties, true lists events.
  GetComponentProperties(FDesigner, selection, false, [&](std::unique_ptr<TPropertyEditor> e) {
    AddRows(FProperties, nullptr, QString(), std::move(e), 0);
  });
  GetComponentProperties(FDesigner, selection, true, [&](std::unique_ptr<TPropertyEditor> e) {
    AddRows(FEvents, nullptr, QString(), std::move(e), 0);
  });
}

// Builds the paths recursively. For example "Font" gives "Font.Style", which gives
// "Font.Style.fsBold". The root call has depth 0, so nesting stops below depth 4.
void TInspector::AddRows(QTreeWidget* Tree, QTreeWidgetItem* Parent, const QString& Prefix,
                         std::unique_ptr<TPropertyEditor> Editor, int Depth) {
  auto* item = Parent ? new QTreeWidgetItem(Parent) : new QTreeWidgetItem(Tree);
  auto row = std::make_unique<TRow>();
  row->Path = Prefix + Editor->GetName();
  row->Tree = Tree;
  item->setText(0, Editor->GetName());
  item->setText(1, ValueText(*Editor));
  if (Editor->GetAttributes().Contains(paSubProperties) && Depth < MaxDepth) {
    const QString prefix = row->Path + QLatin1Char('.');
    // Sub-rows are made before Editor is moved into the row, because GetProperties is still called
    // on it here.
    Editor->GetProperties([&](std::unique_ptr<TPropertyEditor> sub) {
      AddRows(Tree, item, prefix, std::move(sub), Depth + 1);
    });
  }
  row->Editor = std::move(Editor);
  FByItem[item] = row.get();
  FRows.push_back(std::move(row));
}

// The signal blocker keeps the clear and refill from emitting any signals while the list is
// repopulated.
void TInspector::FillComponentList() {
  const QSignalBlocker block(FComponents);
  FComponents->clear();
  if (!FDesigner) return;
  TComponent* root = FDesigner->GetRoot();
  auto add = [&](TComponent* c) {
    FComponents->addItem(QStringLiteral("%1: %2").arg(c->Name(), c->ClassName()), c->Name());
  };
  add(root);
  for (int i = 0; i < root->ComponentCount(); ++i)
    if (!root->Components(i)->Name().isEmpty()) add(root->Components(i));
  const std::vector<TComponent*> sel = FDesigner->Selection();
  // With zero or several components selected, the index is -1 and the combo shows no entry.
  FComponents->setCurrentIndex(sel.size() == 1 ? FComponents->findData(sel.front()->Name()) : -1);
}

// Refreshes every row's value text. The open editor's widget is also given the new text, so it
// does not keep showing a value the property no longer has.
void TInspector::UpdateValues() {
  FillComponentList();
  for (const auto& [item, row] : FByItem) {
    const QString text = ValueText(*row->Editor);
    item->setText(1, text);
    if (item != FEditing) continue;
    QWidget* w = row->Tree->itemWidget(item, 1);
    if (auto* combo = w ? w->findChild<QComboBox*>() : nullptr) combo->setCurrentText(text);
    if (auto* line = w ? w->findChild<QLineEdit*>(QStringLiteral("ValueEdit")) : nullptr)
      line->setText(text);
  }
}

TInspector::TRow* TInspector::RowOf(QTreeWidgetItem* Item) const {
  const auto it = FByItem.find(Item);
  return it == FByItem.end() ? nullptr : it->second;
}

// Searches linearly and ignores case, so "caption" finds "Caption". Between rows of equal path,
// the first in item-pointer order wins.
QTreeWidgetItem* TInspector::Row(const QString& Path) const {
  for (const auto& [item, row] : FByItem)
    if (row->Path.compare(Path, Qt::CaseInsensitive) == 0) return item;
  return nullptr;
}

QWidget* TInspector::EditRow(const QString& Path) {
  QTreeWidgetItem* item = Row(Path);
  TRow* row = RowOf(item);
  if (!row) return nullptr;
  // The editor already open is returned as it is, keeping any text typed into it.
  if (FEditing == item) {
    QWidget* w = row->Tree->itemWidget(item, 1);
    if (auto* combo = w->findChild<QComboBox*>()) return combo;
    return w->findChild<QLineEdit*>(QStringLiteral("ValueEdit"));
  }
  CloseEditor();
  FPages->setCurrentWidget(row->Tree);
  // Every ancestor is expanded, so a sub-property row such as "Font.Style.fsBold" is visible when
  // its editor opens.
  for (QTreeWidgetItem* p = item->parent(); p; p = p->parent())
    p->setExpanded(true);
  row->Tree->setCurrentItem(item);
  const TPropertyAttributes attrs = row->Editor->GetAttributes();
  const QString current = item->text(1);
  auto* box = new QWidget;
  auto* layout = new QHBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  QWidget* edit;
  if (attrs.Contains(paValueList)) {
    auto* combo = new QComboBox(box);
    combo->addItems(RowValues(Path));
    // A read-only value list can only be picked from, not typed into.
    combo->setEditable(!attrs.Contains(paReadOnly));
    combo->setCurrentText(current);
    // The list drops down as wide as its longest value, even past the value column.
    QAbstractItemView* list = combo->view();
    list->setMinimumWidth(list->sizeHintForColumn(0) +
                          list->verticalScrollBar()->sizeHint().width() + 2 * list->frameWidth());
    connect(combo, &QComboBox::activated, this, [this, item, combo](int) {
      GuardedEntry([&] { Commit(item, combo->currentText()); });
    });
    // lineEdit exists only for an editable combo, so typed values are committed on Return only
    // when the list is editable.
    if (combo->lineEdit()) {
      connect(combo->lineEdit(), &QLineEdit::returnPressed, this,
              [this, item, combo] { GuardedEntry([&] { Commit(item, combo->currentText()); }); });
    }
    edit = combo;
  } else {
    auto* line = new QLineEdit(box);
    line->setObjectName(QStringLiteral("ValueEdit"));
    line->setFrame(false);
    line->setText(current);
    line->setReadOnly(attrs.Contains(paReadOnly));
    connect(line, &QLineEdit::returnPressed, this, [this, item, line] {
      GuardedEntry([&] {
        // A read-only line never commits, even on Return.
        if (!line->isReadOnly()) Commit(item, line->text());
      });
    });
    edit = line;
  }
  layout->addWidget(edit);
  if (attrs.Contains(paDialog)) {
    auto* dots = new QToolButton(box);
    dots->setObjectName(QStringLiteral("DialogButton"));
    dots->setText(QStringLiteral("..."));
    connect(dots, &QToolButton::clicked, this,
            [this, Path] { GuardedEntry([&] { EditRowDialog(Path); }); });
    layout->addWidget(dots);
  }
  // The editor takes the row's height: a taller one would make every row as tall (the rows
  // share one height), moving them under the pointer.
  if (const int height = row->Tree->visualItemRect(item).height(); height > 0)
    box->setFixedHeight(height);
  row->Tree->setItemWidget(item, 1, box);
  FEditing = item;
  edit->setFocus();
  return edit;
}

// FCommitting blocks a nested Commit and defers Rebuild while SetValue runs. UpdateValues runs
// even after a refusal, so the row shows the value the property kept.
bool TInspector::Commit(QTreeWidgetItem* Item, const QString& Text) {
  TRow* row = RowOf(Item);
  if (!row || FCommitting) return false;
  FCommitting = true;
  const bool ok = GuardedEntry([&] { row->Editor->SetValue(Text); });
  FCommitting = false;
  UpdateValues();
  return ok;
}

// The text is entered into the editor widget before the commit, as typing would, and the result of
// Commit is returned.
bool TInspector::SetRowText(const QString& Path, const QString& Text) {
  QWidget* edit = EditRow(Path);
  if (!edit) return false;
  if (auto* combo = qobject_cast<QComboBox*>(edit)) {
    combo->setCurrentText(Text);
  } else if (auto* line = qobject_cast<QLineEdit*>(edit)) {
    line->setText(Text);
  }
  return Commit(Row(Path), Text);
}

QStringList TInspector::RowValues(const QString& Path) const {
  QStringList values;
  if (TRow* row = RowOf(Row(Path))) {
    try {
      // If GetValues fails partway, the message is shown and the values gathered before the
      // failure are still returned.
      row->Editor->GetValues([&](const QString& v) { values << v; });
    } catch (const Exception& e) {
      UiServices().ShowException(e.Message());
    }
  }
  return values;
}

void TInspector::EditRowDialog(const QString& Path) {
  TRow* row = RowOf(Row(Path));
  if (!row) return;
  // UpdateValues runs whether or not the dialog succeeded, so the rows show what the dialog left
  // in place.
  GuardedEntry([&] { row->Editor->Edit(); });
  UpdateValues();
}

} // namespace ryxdesign
