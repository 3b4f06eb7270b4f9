#pragma once

#include <QAbstractTableModel>

class DocumentDataSet;

// The search grid's rows: the titles of exactly the documents that pass the data set's filter in force,
// whoever set it. It follows every change of those rows.
class DocumentGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit DocumentGridModel(const DocumentDataSet& documents, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    const DocumentDataSet& documents_;
};
