#pragma once

// Fault injection: a write path runs with a failure injected at one of its steps (open, write, short write, sync,
// rename, close), at each time the step is reached. The failure must be said, nothing may claim success, every
// file the path promises to write is either as it was or complete (as a run without the failure leaves it), and no
// temporary file is left beside it.

#include "FileFaults.h"
#include "common/Fixtures.h"

#include <QDir>
#include <QTest>
#include <algorithm>
#include <functional>
#include <memory>

using filefaults::Step;

namespace faultharness {

// What a path leaves behind, named: the bytes of a file ("-" when it is missing) or a summary of a library.
using State = QMap<QString, QByteArray>;

inline QByteArray fileState(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? "=" + file.readAll() : QByteArray("-");
}

// The documents of a library and SQLite's verdict on it, read through connection.
inline QByteArray libraryState(sqlite::Database& db)
{
    QByteArray state;
    {
        auto check = db.prepare("PRAGMA integrity_check");
        state = (check.step() ? check.text(0) : QStringLiteral("no answer")).toUtf8() + '\n';
    }
    auto rows = db.prepare("SELECT id, title, content FROM data ORDER BY id");
    while (rows.step())
        state += QByteArray::number(rows.integer(0)) + '|' + rows.text(1).toUtf8() + '|' + rows.text(2).toUtf8() + '\n';
    return state;
}

// The same for a library file nobody has open; SQLite first rolls back what a failed write left in a journal.
inline QByteArray libraryState(const QString& path)
{
    try {
        sqlite::Database db;
        db.open(path, sqlite::Database::Mode::ReadWrite);
        return libraryState(db);
    } catch (const ModelError& error) {
        return "unreadable: " + error.message().toUtf8();
    }
}

// Nothing when the library at path opens and passes SQLite's check (after rolling back what a journal holds).
inline QString libraryDamage(const QString& path)
{
    const QByteArray state = libraryState(path);
    return state.startsWith("ok\n") ? QString() : path + QStringLiteral(": ") + QString::fromUtf8(state.left(200));
}

// Temporary files of writes in folder, with the journals SQLite kept for them. (A journal beside a library is no
// leftover: SQLite rolls the library back with it when it is next opened.)
inline QStringList leftovers(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("*.tmp-*")}, QDir::Files | QDir::Hidden | QDir::System);
}

inline QList<fixtures::Doc> someDocuments()
{
    return {{"C", "Files", "One", "first text"},
            {"C", "Files", "Two", QString(6000, u'2')},
            {"Query", "Joins", "Three", "third"}};
}

// One write path, from a fresh fixture each time.
class Scenario
{
public:
    virtual ~Scenario() = default;
    // The files whose writes the plan watches.
    virtual QStringList files() const = 0;
    // Everything up to the write.
    virtual void prepare() = 0;
    // The write under the plan.
    virtual void run() = 0;
    // What the user was told, and the parts of it that report the failure.
    virtual QStringList said() = 0;
    virtual QStringList failureTexts() const = 0;
    bool failureSaid()
    {
        const QStringList all = said();
        for (const QString& text : all)
            for (const QString& failure : failureTexts())
                if (text.contains(failure))
                    return true;
        return false;
    }
    // The path says it did its work (where it says nothing on success: it ended without saying a failure).
    virtual bool reportedSuccess() = 0;
    // The files the path promises to write whole or not at all.
    virtual State targets() = 0;
    // True when after is acceptable given the state before the write and after a write that did not fail.
    virtual bool sound(const State& before, const State& after, const State& complete)
    {
        return after == before || after == complete;
    }
    // After the plan is disarmed: closes what the scenario opened.
    virtual void finish() {}
    // After finish(): what is wrong with the libraries the scenario worked on, or nothing.
    virtual QString damage() { return {}; }
    virtual QString folder() const = 0;
};

using Factory = std::function<std::unique_ptr<Scenario>()>;

// The times to fail a step reached count times: all of them, or eight spread from the first to the last.
inline QList<int> times(int count)
{
    QList<int> chosen;
    const int wanted = std::min(count, 8);
    for (int i = 0; i < wanted; ++i) {
        const int n = wanted == 1 ? 1 : 1 + static_cast<int>(qint64(i) * (count - 1) / (wanted - 1));
        if (chosen.isEmpty() || chosen.last() != n)
            chosen << n;
    }
    return chosen;
}

inline QString describe(const State& state)
{
    QStringList parts;
    for (auto it = state.begin(); it != state.end(); ++it)
        parts << it.key() + QStringLiteral(": ") + QString::number(qHash(it.value()), 16) + QStringLiteral(" (") +
                     QString::number(it.value().size()) + QStringLiteral(" bytes)");
    return parts.join(QStringLiteral(", "));
}

// Runs the path once without a failure, then once for each time chosen among those it reaches the step, with the
// step failing that time; checks what each run says and leaves.
inline void failEveryTime(const Factory& make, Step planned)
{
    // A run without the failure: how often it reaches the step, and what it leaves.
    State complete;
    int count = 0;
    {
        auto dry = make();
        dry->prepare();
        const State before = dry->targets();
        filefaults::arm(planned, 0, dry->files());
        dry->run();
        count = filefaults::reached(planned);
        filefaults::disarm();
        complete = dry->targets();
        QVERIFY2(dry->reportedSuccess() && !dry->failureSaid(), qPrintable(dry->said().join(u'\n')));
        QVERIFY2(complete != before, "the path writes nothing");
        dry->finish();
        QVERIFY2(dry->damage().isEmpty(), qPrintable(dry->damage()));
        QVERIFY2(leftovers(dry->folder()).isEmpty(), qPrintable(leftovers(dry->folder()).join(u' ')));
    }
    QVERIFY2(count > 0, "the path never reaches this step");
    qInfo("%s reached %d times", qPrintable(filefaults::nameOf(planned)), count);

    for (const int n : times(count)) {
        const QString which = QStringLiteral("%1 %2 of %3").arg(filefaults::nameOf(planned)).arg(n).arg(count);
        auto scenario = make();
        scenario->prepare();
        const State before = scenario->targets();
        filefaults::arm(planned, n, scenario->files());
        scenario->run();
        const filefaults::Fired fired = filefaults::fired();
        filefaults::disarm();
        QVERIFY2(fired.happened, qPrintable(which + QStringLiteral(": not reached")));
        const QString where = which + QStringLiteral(" (") + fired.path +
                              (fired.inSqlite ? QStringLiteral(", SQLite)") : QStringLiteral(")"));

        const QStringList said = scenario->said();
        const bool failureSaid = scenario->failureSaid();
        const bool successSaid = scenario->reportedSuccess();
        const State after = scenario->targets();
        const bool sound = scenario->sound(before, after, complete);
        scenario->finish();
        const QString damage = scenario->damage();
        const QStringList left = leftovers(scenario->folder());

        QVERIFY2(!(failureSaid && successSaid), qPrintable(where + QStringLiteral(": reported as a success too")));
        // SQLite syncs a file before it closes it, and a failed close cannot change it: only that may go unsaid.
        const bool harmless = planned == Step::Close && fired.inSqlite;
        QVERIFY2(failureSaid || (harmless && after == complete),
                 qPrintable(where + QStringLiteral(": not said; said: ") + said.join(QStringLiteral(" / "))));
        QVERIFY2(sound, qPrintable(where + QStringLiteral(": half written: before ") + describe(before) +
                                   QStringLiteral("; after ") + describe(after) + QStringLiteral("; complete ") +
                                   describe(complete)));
        QVERIFY2(!successSaid || after == complete, qPrintable(where + QStringLiteral(": success without the file")));
        QVERIFY2(left.isEmpty(), qPrintable(where + QStringLiteral(": left ") + left.join(u' ')));
        QVERIFY2(damage.isEmpty(), qPrintable(where + QStringLiteral(": ") + damage));
    }
}

// Adds the rows path × steps to a data table with the columns path (QString) and step (int).
inline void addRows(const char* path, const QList<Step>& steps)
{
    for (const Step step : steps)
        QTest::addRow("%s: %s", path, qPrintable(filefaults::nameOf(step)))
            << QString::fromLatin1(path) << static_cast<int>(step);
}

inline const QList<Step> everyStep{Step::Open, Step::Write, Step::ShortWrite, Step::Sync, Step::Rename, Step::Close};

} // namespace faultharness
