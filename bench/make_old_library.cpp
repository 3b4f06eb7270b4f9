// make_old_library OUT N [--windows]
//
// Writes a Microsoft Jet 4 file of N documents for the conversion and import benchmarks: by default a
// previous-version folianta.mdb (table 数据 with its Chinese column names), with --windows a library of the
// Windows program (tables data and info). Documents are about 2 KB of code, titles partly Chinese; the output
// depends only on N.

#include "JetWriter.h"

#include <QString>
#include <QStringList>
#include <cstdio>
#include <exception>

namespace {

const char* const kLanguages[] = {"C/C++", "Pascal", "Java", "Python", "SQL", "HTML", "PHP", "Basic"};

QString content(int n)
{
    QString text;
    text.reserve(2100);
    int line = 0;
    while (text.size() < 2000) {
        text += QStringLiteral("int value_%1_%2 = compute(%2, \"示例 %1\"); // it's line %2\r\n").arg(n).arg(line);
        ++line;
    }
    return text;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 3) {
        std::fputs("usage: make_old_library OUT N [--windows]\n", stderr);
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    const int count = QString::fromLocal8Bit(argv[2]).toInt();
    const bool windows = argc > 3 && QString::fromLocal8Bit(argv[3]) == QStringLiteral("--windows");
    try {
        jetwriter::Table table = windows ? jetwriter::windowsDataTable() : jetwriter::oldVersionTable();
        table.rows.reserve(count);
        for (int i = 0; i < count; ++i) {
            const QString language = QString::fromLatin1(kLanguages[i % 8]);
            const QString kind = QStringLiteral("分类 %1").arg(i % 29);
            const QString title = QStringLiteral("文档 %1 Document").arg(i + 1);
            const QString keywords = QStringLiteral("key%1").arg(i % 97);
            if (windows)
                table.rows.append(QVariantList{i + 1, keywords, language, kind, title, content(i)});
            else
                table.rows.append(QVariantList{i + 1, title, keywords, language, kind, content(i)});
        }
        QList<jetwriter::Table> tables{table};
        if (windows)
            tables.append(jetwriter::windowsInfoTable(QString(), QString()));
        jetwriter::write(out, tables);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "make_old_library: %s\n", error.what());
        return 1;
    }
    return 0;
}
