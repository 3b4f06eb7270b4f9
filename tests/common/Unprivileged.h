#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <unistd.h>

// Permissions do not stop root, and the tests run as root in CI: a test of what the program does with a file
// or folder it may not write runs its current case again as the unprivileged user nobody, from a copy of the
// test program in a folder that user can read, and takes that run's verdict.
namespace unprivileged {

// The verdict of the current test case run as nobody: empty when it passed, otherwise its output.
inline QString rerunCurrentCase()
{
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/codicarta-nobody-XXXXXX"));
    if (!folder.isValid())
        return QStringLiteral("no folder for the copy of the test program");
    QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                             QFileDevice::ReadOther | QFileDevice::ExeOther | QFileDevice::ReadGroup |
                                             QFileDevice::ExeGroup);
    const QString program = folder.filePath(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    if (!QFile::copy(QCoreApplication::applicationFilePath(), program))
        return QStringLiteral("the test program could not be copied to %1").arg(program);
    QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ReadOther | QFileDevice::ExeOther);

    QString testCase = QString::fromLatin1(QTest::currentTestFunction());
    if (const char* tag = QTest::currentDataTag(); tag && *tag)
        testCase += u':' + QString::fromUtf8(tag);
    QProcess run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), folder.path());
    environment.insert(QStringLiteral("TMPDIR"), QDir::tempPath());
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    run.setProcessEnvironment(environment);
    run.setWorkingDirectory(folder.path());
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QStringLiteral("setpriv"), {QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                                          QStringLiteral("--clear-groups"), program, testCase});
    if (!run.waitForFinished(300000))
        return QStringLiteral("the run as nobody did not finish: %1").arg(run.errorString());
    const QString output = QString::fromLocal8Bit(run.readAll());
    if (run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0)
        return output;
    // A case that skips as nobody did not show anything either.
    if (output.contains(QStringLiteral("SKIP   :")) || !output.contains(QStringLiteral("PASS   :")))
        return output;
    return {};
}

} // namespace unprivileged

// At the start of a test function (before anything is made): as root, runs the current case as nobody
// instead and passes or fails with it.
#define RUN_UNPRIVILEGED()                                                                                             \
    do {                                                                                                               \
        if (::geteuid() == 0) {                                                                                        \
            const QString failure = unprivileged::rerunCurrentCase();                                                  \
            QVERIFY2(failure.isEmpty(), qPrintable(failure));                                                          \
            return;                                                                                                    \
        }                                                                                                              \
    } while (false)
