#pragma once
// In-place editors of the key editor's action list: the key-choice list (list codes
// 0..105 by name) for the key column, "↓" / "  ↑" for the direction, and a text field for
// the delay, whose limits the editor model checks when the value is stored.

#include <QStyledItemDelegate>

namespace tessera {

class LanguageTables;

class ActionCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
  public:
    ActionCellDelegate(const LanguageTables& lang, QObject* parent);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;

  private:
    const LanguageTables& lang_;
};

}  // namespace tessera
