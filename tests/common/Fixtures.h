#pragma once

#include "store/DocumentStore.h"
#include "store/Sqlite.h"

#include <QByteArray>
#include <QFile>
#include <QString>

namespace fixtures {

struct Doc
{
    QString syntax;
    QString kind;
    QString title;
    QString content;
};

// A store file with the given documents, ids from 1 in order.
inline void makeStore(const QString& path, const QList<Doc>& docs)
{
    DocumentStore::createEmpty(path);
    sqlite::Database db;
    db.open(path, sqlite::Database::Mode::ReadWrite);
    for (const Doc& doc : docs) {
        auto insert = db.prepare("INSERT INTO data(keywords, syntax, kind, title, content) VALUES('', ?1, ?2, ?3, ?4)");
        insert.bind(1, doc.syntax).bind(2, doc.kind).bind(3, doc.title).bind(4, doc.content);
        insert.run();
    }
    db.close();
}

inline QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void writeAll(const QString& path, const QByteArray& data)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(data);
}

inline QString contentOf(const QString& path, qint64 id)
{
    sqlite::Database db;
    db.open(path, sqlite::Database::Mode::ReadOnly);
    auto query = db.prepare("SELECT content FROM data WHERE id = ?1");
    query.bind(1, id);
    return query.step() ? query.text(0) : QString();
}

} // namespace fixtures
