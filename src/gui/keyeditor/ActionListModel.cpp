/*
 * Serves the editor model's action list to a table view without keeping a copy of it. Every call
 * reads editor_.actions() anew, so row counts and cell texts are always what the editor holds at
 * that moment. reload() resets the view after the editor has changed the list by other means.
 * setData hands each cell edit to the editor and emits dataChanged only when the editor reports a
 * change.
 */
#include "gui/keyeditor/ActionListModel.h"

#include "core/editor/CompositeEditor.h"
#include "core/keys/KeyCodes.h"
#include "core/keys/KeyNames.h"
#include "core/lang/LanguageTables.h"

namespace tessera {

ActionListModel::ActionListModel(CompositeEditor& editor, const LanguageTables& lang,
                                 QObject* parent)
    : QAbstractTableModel(parent), editor_(editor), lang_(lang) {}

// A reset with nothing between begin and end is enough: the model keeps no rows of its own, and
// the view asks again for the row count and the cells afterwards.
void ActionListModel::reload() {
    beginResetModel();
    endResetModel();
}

QString ActionListModel::directionText(bool isRelease) {
    return isRelease ? QStringLiteral("  \u2191") : QStringLiteral("\u2193");
}

int ActionListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(editor_.actions().size());
}

int ActionListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ActionListModel::data(const QModelIndex& index, int role) const {
    const auto& actions = editor_.actions();
    // A row past the end gives an empty value, as may be asked between a change in the editor and
    // the next reload.
    if (!index.isValid() || index.row() >= static_cast<int>(actions.size())) return {};
    const MacroAction& action = actions[static_cast<std::size_t>(index.row())];
    if (role == kListCodeRole && index.column() == KeyColumn) return listCodeOfKey(action.key);
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    switch (index.column()) {
        case KeyColumn:
            return QString::fromStdString(keyName(lang_, action.key));
        case DirectionColumn:
            // The edit role gives what a cell editor starts on: a bool for the direction and the
            // bare number for the delay. Display adds the arrow text or the unit, e.g. delay 30
            // shows "30 ms" and edits as "30".
            return role == Qt::EditRole ? QVariant(action.isRelease != 0)
                                        : QVariant(directionText(action.isRelease != 0));
        case DelayColumn:
            return role == Qt::EditRole ? QVariant(QString::number(action.delay))
                                        : QVariant(QStringLiteral("%1 ms").arg(action.delay));
        default:
            return {};
    }
}

Qt::ItemFlags ActionListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

bool ActionListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole) return false;
    const auto row = static_cast<std::size_t>(index.row());
    bool changed = false;
    switch (index.column()) {
        case KeyColumn:
            changed = editor_.setActionKey(row, static_cast<std::uint16_t>(value.toUInt()));
            break;
        case DirectionColumn:
            changed = editor_.setActionRelease(row, value.toBool());
            break;
        case DelayColumn:
            changed = editor_.setActionDelayText(row, value.toString().toStdString());
            break;
        default:
            break;
    }
    // When the editor reports no change, nothing is emitted and the view keeps its old text.
    if (changed) emit dataChanged(index, index);
    return changed;
}

}  // namespace tessera
