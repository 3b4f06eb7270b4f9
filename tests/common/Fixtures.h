#pragma once

#include "store/DocumentStore.h"
#include "store/Sqlite.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <cstdlib>
#include <unistd.h>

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

// Puts the shipped colour files (SynColor.ini and default/SynColor.ini) into a library folder, as a seeded
// library has them.
inline void copyShippedColours(const QString& folder)
{
    const QString data = qEnvironmentVariable("CODICARTA_DATA_DIR");
    QDir(folder).mkdir(QStringLiteral("default"));
    for (const char* name : {"SynColor.ini", "default/SynColor.ini"})
        QFile::copy(data + u'/' + QLatin1String(name), QDir(folder).filePath(QLatin1String(name)));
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

// Makes a file read-only, or a folder refuse new files, for the current user while it lives, as
// read-only media or another user's folder do: by its permissions, and for root (whom permissions do not
// stop) by the immutable attribute where the file system has one.
class ReadOnlyPath
{
public:
    explicit ReadOnlyPath(const QString& path) : path_(path), folder_(QFileInfo(path).isDir())
    {
        QFile::setPermissions(path_, folder_ ? QFileDevice::ReadOwner | QFileDevice::ExeOwner
                                             : QFileDevice::ReadOwner | QFileDevice::ReadGroup);
        if (::geteuid() == 0)
            immutable_ = std::system(qPrintable(QStringLiteral("chattr +i '%1' 2>/dev/null").arg(path_))) == 0;
    }
    ~ReadOnlyPath()
    {
        if (immutable_)
            std::system(qPrintable(QStringLiteral("chattr -i '%1'").arg(path_)));
        QFile::setPermissions(path_, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                         (folder_ ? QFileDevice::ExeOwner : QFileDevice::Permissions()));
    }
    bool applied() const { return ::geteuid() != 0 || immutable_; }

private:
    QString path_;
    bool folder_;
    bool immutable_ = false;
};
using ReadOnlyFile = ReadOnlyPath;
using ReadOnlyFolder = ReadOnlyPath;

// Makes every later change of a document fail inside SQLite, as a full or failing disk would.
inline void refuseWrites(sqlite::Database& db)
{
    db.exec("CREATE TEMP TRIGGER refuse_writes BEFORE UPDATE ON data BEGIN SELECT RAISE(FAIL, 'disk I/O error'); "
            "END");
}

inline void allowWrites(sqlite::Database& db)
{
    db.exec("DROP TRIGGER IF EXISTS temp.refuse_writes");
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
