#pragma once

#include <QList>
#include <QString>
#include <QVariant>

// Writes small Microsoft Jet 4 database files (the Access 2000 format) for the tests and the benchmark:
// tables of long integer, text and memo columns, with null values, names in any script and memo values
// of any length (inline, on one long-value page or on a chain of them). No indexes, no encryption.
namespace jetwriter {

struct Column
{
    enum class Type { Long, Text, Memo };
    QString name;
    Type type = Type::Text;
};

struct Table
{
    QString name;
    QList<Column> columns;
    // One value per column; a null QVariant is a null value. Long columns take integers, the others text.
    QList<QVariantList> rows;
};

// What the database definition page says about the engine that wrote the file.
enum class Engine { Jet4, Ace2007, Ace2007Encrypted };

// Writes the tables into a new file at path. Throws std::runtime_error when it cannot be written.
void write(const QString& path, const QList<Table>& tables, Engine engine = Engine::Jet4);

// The documents table of the Windows program (id, keywords, syntax, kind, title, content) and its login table.
Table windowsDataTable();
Table windowsInfoTable(const QString& username, const QString& usercode);
// The documents table of the previous version, with its Chinese names.
Table oldVersionTable();

} // namespace jetwriter
