#pragma once

#include "JetWriter.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>

// Checks a file the Jet writer made with mdbtools' own programs, so that a fixture is a Jet file for them and
// not only for our reader: mdb-tables lists its tables, and mdb-json gives every row of every table with the
// values written (mdb-json leaves out null and empty values alike).
namespace jetcheck {

inline QString run(const QStringList& command, QByteArray* output)
{
    QProcess process;
    process.start(command.first(), command.mid(1));
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return command.join(u' ') + QStringLiteral(" failed: ") + QString::fromUtf8(process.readAllStandardError());
    *output = process.readAllStandardOutput();
    return QString();
}

// Empty when mdbtools reads exactly what was written; otherwise what differs.
inline QString mismatch(const QString& path, const QList<jetwriter::Table>& tables)
{
    QByteArray listed;
    if (QString error = run({QStringLiteral("mdb-tables"), QStringLiteral("-1"), path}, &listed); !error.isEmpty())
        return error;
    QStringList names;
    for (const jetwriter::Table& table : tables)
        names << table.name;
    if (QString::fromUtf8(listed).split(u'\n', Qt::SkipEmptyParts) != names)
        return QStringLiteral("mdb-tables lists %1").arg(QString::fromUtf8(listed));
    for (const jetwriter::Table& table : tables) {
        QByteArray json;
        if (QString error = run({QStringLiteral("mdb-json"), path, table.name}, &json); !error.isEmpty())
            return error;
        const QList<QByteArray> lines = json.split('\n');
        qsizetype row = 0;
        for (const QByteArray& line : lines) {
            if (line.isEmpty())
                continue;
            if (row >= table.rows.size())
                return QStringLiteral("mdb-json gives more rows of %1 than were written").arg(table.name);
            const QJsonObject object = QJsonDocument::fromJson(line).object();
            const QVariantList& values = table.rows.at(row);
            for (qsizetype c = 0; c < table.columns.size(); ++c) {
                const QVariant value = c < values.size() ? values.at(c) : QVariant();
                const QString name = table.columns.at(c).name;
                const bool written = !value.isNull() && !value.toString().isEmpty();
                if (object.contains(name) != written ||
                    (written && object.value(name).toVariant().toString() != value.toString()))
                    return QStringLiteral("mdb-json gives another %1 in row %2 of %3")
                        .arg(name)
                        .arg(row)
                        .arg(table.name);
            }
            ++row;
        }
        if (row != table.rows.size())
            return QStringLiteral("mdb-json gives %1 rows of %2, not %3")
                .arg(row)
                .arg(table.name)
                .arg(table.rows.size());
    }
    return QString();
}

// Writes the tables and checks the file; the result is what mismatch() says.
inline QString write(const QString& path, const QList<jetwriter::Table>& tables)
{
    jetwriter::write(path, tables);
    return mismatch(path, tables);
}

} // namespace jetcheck
