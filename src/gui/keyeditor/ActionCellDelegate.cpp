/*
 * Supplies the cell editors for the action list. The key column gets a combo of every list code,
 * the direction column a two-item combo, and every other column a line edit. setEditorData starts
 * each editor on the cell's value and records which combo item that was. setModelData writes back
 * the line text, or the combo choice only when it changed.
 */
#include "gui/keyeditor/ActionCellDelegate.h"

#include <QComboBox>
#include <QLineEdit>

#include "core/editor/CompositeEditor.h"
#include "core/keys/KeyNames.h"
#include "gui/keyeditor/ActionListModel.h"

namespace tessera {

namespace {

// The combo box's item when the editor opened: choosing it again is no choice.
const char* const kStartItem = "startItem";

}  // namespace

ActionCellDelegate::ActionCellDelegate(const LanguageTables& lang,
                                       std::function<void()> editStarting, QObject* parent)
    : QStyledItemDelegate(parent), lang_(lang), editStarting_(std::move(editStarting)) {}

QWidget* ActionCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                          const QModelIndex& index) const {
    // Runs before the editor is built, so the owner learns an edit is starting for every column.
    if (editStarting_) editStarting_();
    switch (index.column()) {
        case ActionListModel::KeyColumn: {
            auto* keys = new QComboBox(parent);
            // Each item's data is its list code, which setEditorData matches against
            // kListCodeRole.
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
    int at = combo->findData(current);
    // Example: a cell whose code is missing from the list gets its display name inserted at 0 with
    // no data. If setEditorData runs again on the same editor, item 0's data is invalid, so no
    // second copy is added.
    if (at < 0) {
        // A mouse or multimedia key has no place in the key-choice list: it heads the list
        // under its own name (once), so the editor starts on it.
        if (combo->itemData(0).isValid()) {
            combo->insertItem(0, index.data(Qt::DisplayRole).toString());
        }
        at = 0;
    }
    combo->setCurrentIndex(at);
    combo->setProperty(kStartItem, at);
}

void ActionCellDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                      const QModelIndex& index) const {
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        model->setData(index, line->text(), Qt::EditRole);
    } else if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        // Leaving the combo on its start item writes nothing, including when that item is the
        // inserted heading.
        if (combo->currentIndex() == combo->property(kStartItem).toInt()) return;
        model->setData(index, combo->currentData(), Qt::EditRole);
    }
}

}  // namespace tessera
