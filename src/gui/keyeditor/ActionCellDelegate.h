#pragma once
// In-place editors of the key editor's action list: the key-choice list (list codes
// 0..105 by name) for the key column, "↓" / "  ↑" for the direction, and a text field for
// the delay, whose limits the editor model checks when the value is stored. A cell editor
// starts on the action's own value, and closing it without a choice changes nothing.

#include <QStyledItemDelegate>
#include <functional>

namespace tessera {

class LanguageTables;

class ActionCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
  public:
    // `editStarting` runs before a cell editor opens (recording must stop first).
    ActionCellDelegate(const LanguageTables& lang, std::function<void()> editStarting,
                       QObject* parent);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;

  private:
    const LanguageTables& lang_;
    std::function<void()> editStarting_;
};

}  // namespace tessera
