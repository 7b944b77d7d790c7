#pragma once
// The action list of the key editor's selected macro as a three-column table (key name,
// "↓" for a press or "  ↑" for a release, delay in ms) over the editor model, so that a
// macro of 2000 actions costs only the rows on screen. Edits go through the editor model,
// which keeps their limits and shows their messages.

#include <QAbstractTableModel>

namespace tessera {

class CompositeEditor;
class LanguageTables;

class ActionListModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    enum Column { KeyColumn = 0, DirectionColumn = 1, DelayColumn = 2, ColumnCount = 3 };
    // What an editor of the key column offers: the list code, 0..105.
    static constexpr int kListCodeRole = Qt::UserRole;

    ActionListModel(CompositeEditor& editor, const LanguageTables& lang, QObject* parent);

    // The actions changed in the editor model: show them again.
    void reload();

    static QString directionText(bool isRelease);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Key column: a list code; direction column: true for a release; delay column: the
    // typed text.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

  private:
    CompositeEditor& editor_;
    const LanguageTables& lang_;
};

}  // namespace tessera
