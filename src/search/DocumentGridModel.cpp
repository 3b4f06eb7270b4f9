/*
 * Presents the data set as a read-only table with one column of titles, keeping no copy of the
 * rows. The data set's two signals bracket each change with a model reset, after which views read
 * everything anew.
 */
#include "search/DocumentGridModel.h"

#include "store/DocumentDataSet.h"

DocumentGridModel::DocumentGridModel(const DocumentDataSet& documents, QObject* parent)
    : QAbstractTableModel(parent), documents_(documents)
{
    // The signals must come in pairs, as every beginResetModel() needs its endResetModel().
    connect(&documents_, &DocumentDataSet::rowsAboutToChange, this, &DocumentGridModel::beginResetModel);
    connect(&documents_, &DocumentDataSet::rowsChanged, this, &DocumentGridModel::endResetModel);
}

int DocumentGridModel::rowCount(const QModelIndex& parent) const
{
    // Cells have no children, and a closed data set counts as empty.
    return parent.isValid() || !documents_.isOpen() ? 0 : documents_.recordCount();
}

int DocumentGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant DocumentGridModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.column() != 0 || index.row() >= rowCount())
        return QVariant();
    return documents_.row(index.row()).title;
}

Qt::ItemFlags DocumentGridModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren : Qt::NoItemFlags;
}
