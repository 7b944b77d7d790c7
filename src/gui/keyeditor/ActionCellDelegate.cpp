#include "gui/keyeditor/ActionCellDelegate.h"

#include <QComboBox>
#include <QLineEdit>

#include "core/editor/CompositeEditor.h"
#include "core/keys/KeyNames.h"
#include "gui/keyeditor/ActionListModel.h"

namespace tessera {

ActionCellDelegate::ActionCellDelegate(const LanguageTables& lang, QObject* parent)
    : QStyledItemDelegate(parent), lang_(lang) {}

QWidget* ActionCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                          const QModelIndex& index) const {
    switch (index.column()) {
        case ActionListModel::KeyColumn: {
            auto* keys = new QComboBox(parent);
            for (std::uint16_t code = 0; code <= kLastActionListCode; ++code) {
                keys->addItem(QString::fromStdString(keyNameOfListCode(lang_, code)), code);
            }
            return keys;
        }
        case ActionListModel::DirectionColumn: {
            auto* direction = new QComboBox(parent);
            direction->addItem(ActionListModel::directionText(false), false);
            direction->addItem(ActionListModel::directionText(true), true);
            return direction;
        }
        default:
            return new QLineEdit(parent);
    }
}

void ActionCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        line->setText(index.data(Qt::EditRole).toString());
        line->selectAll();
        return;
    }
    auto* combo = qobject_cast<QComboBox*>(editor);
    if (!combo) return;
    const QVariant current = index.column() == ActionListModel::KeyColumn
                                 ? index.data(ActionListModel::kListCodeRole)
                                 : index.data(Qt::EditRole);
    const int at = combo->findData(current);
    combo->setCurrentIndex(at < 0 ? 0 : at);
}

void ActionCellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                      const QModelIndex& index) const {
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        model->setData(index, line->text(), Qt::EditRole);
    } else if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        model->setData(index, combo->currentData(), Qt::EditRole);
    }
}

}  // namespace tessera
