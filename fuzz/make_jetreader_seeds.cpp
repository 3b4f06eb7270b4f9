// Writes the seeds of fuzz_jetreader into a folder: small Jet files of the kinds the tests use, made by their
// writer (a Windows-era library with its login, the previous version's database, an Access 2007 file).
#include "JetWriter.h"

#include <QDir>
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_jetreader_seeds FOLDER\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(folder.path());

    jetwriter::Table documents = jetwriter::windowsDataTable();
    documents.rows = {
        {1, QStringLiteral("sort"), QStringLiteral("Cpp"), QStringLiteral("Algorithms"), QStringLiteral("Quick sort"),
         QStringLiteral("void sort();\r\n")},
        {2, QVariant(), QStringLiteral("Python"), QStringLiteral("Notes"), QStringLiteral("空的"), QVariant()},
        {3, QStringLiteral("long"), QStringLiteral("Text"), QStringLiteral("Notes"), QStringLiteral("Long memo"),
         QString(3000, u'x')},
    };
    jetwriter::write(folder.filePath(QStringLiteral("library.mdb")),
                     {documents, jetwriter::windowsInfoTable(QStringLiteral("me"), QStringLiteral("secret"))});

    jetwriter::Table old = jetwriter::oldVersionTable();
    old.rows = {{7, QStringLiteral("标题"), QStringLiteral("关键字"), QStringLiteral("C++"), QStringLiteral("分类"),
                 QStringLiteral("内容\r\n第二行")}};
    jetwriter::write(folder.filePath(QStringLiteral("folianta.mdb")), {old});

    jetwriter::Table small = jetwriter::windowsDataTable();
    small.rows = {
        {1, QStringLiteral("k"), QStringLiteral("Cpp"), QStringLiteral("c"), QStringLiteral("t"), QStringLiteral("x")}};
    jetwriter::write(folder.filePath(QStringLiteral("ace.accdb")), {small}, jetwriter::Engine::Ace2007);
    return 0;
}
