// The object inspector: the published properties and the events of the designer's selection,
// one row each, edited through the registered property editors (a line, a drop-down of the
// editor's values, a "..." button for its dialog); sub-properties are rows under their property,
// expanded in place. A refused value is shown as the exception's message and the row shows the
// value the property kept.
#pragma once

#include "platform/designer/DesignEditors.h"
#include "platform/designer/DesignSession.h"

#include <QWidget>
#include <map>
#include <memory>
#include <vector>

class QComboBox;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace ryxdesign {

class TInspector : public QWidget {
public:
  explicit TInspector(QWidget* Parent = nullptr);
  ~TInspector() override;

  // The designer whose selection is shown (null: nothing).
  void SetDesigner(platform::TFormDesigner* Designer);
  platform::TFormDesigner* Designer() const { return FDesigner; }
  // Rebuilds the rows for the current selection.
  void Rebuild();
  // Shows the current values (after a change made elsewhere).
  void UpdateValues();

  // Rows by path: "Caption", "Font.Style.fsBold"; events on the Events page ("OnClick").
  QTreeWidgetItem* Row(const QString& Path) const;
  // Opens the row's editor (selecting its page) and answers the editor widget: a QComboBox for a
  // value list, else a QLineEdit.
  QWidget* EditRow(const QString& Path);
  // Edits the row as a person would: opens its editor, enters Text, commits it. False when the
  // value was refused (the message was shown).
  bool SetRowText(const QString& Path, const QString& Text);
  // The drop-down values of the row.
  QStringList RowValues(const QString& Path) const;
  // Runs the row's dialog ("...").
  void EditRowDialog(const QString& Path);

  QComboBox* ComponentList() const { return FComponents; }
  QTabWidget* Pages() const { return FPages; }

private:
  struct TRow {
    std::unique_ptr<platform::TPropertyEditor> Editor;
    QString Path;
    QTreeWidget* Tree = nullptr;
  };
  void AddRows(QTreeWidget* Tree, QTreeWidgetItem* Parent, const QString& Prefix,
               std::unique_ptr<platform::TPropertyEditor> Editor, int Depth);
  void FillComponentList();
  TRow* RowOf(QTreeWidgetItem* Item) const;
  bool Commit(QTreeWidgetItem* Item, const QString& Text);
  void CloseEditor();

  platform::TFormDesigner* FDesigner = nullptr;
  QComboBox* FComponents;
  QTabWidget* FPages;
  QTreeWidget* FProperties;
  QTreeWidget* FEvents;
  std::vector<std::unique_ptr<TRow>> FRows;
  std::map<QTreeWidgetItem*, TRow*> FByItem;
  QTreeWidgetItem* FEditing = nullptr;
  bool FCommitting = false;
};

} // namespace ryxdesign
