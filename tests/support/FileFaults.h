#pragma once

#include <QString>
#include <QStringList>

// A plan of failures for the program's file writes, armed by tests: "fail step S the Nth time it is reached",
// for files of given names only. Armed, the plan takes the place of the system calls that the file layer's
// writes go through (store/FileCalls.h); disarmed, the program's own calls are the system's again.
//
// The document store writes through SQLite, not through these calls: installSqliteShim() puts a file layer over
// SQLite's own "unix" one that consults the same plan.
namespace filefaults {

enum class Step {
    Open,       // a file is opened or made: fails with EACCES
    Write,      // a write fails with ENOSPC
    ShortWrite, // a write takes part of the buffer and reports that count; later writes of that file: ENOSPC
    Sync,       // an fsync fails with ENOSPC
    Rename,     // a rename fails with EIO; in SQLite, the deletion of a rollback journal (its commit point)
    Close,      // a close releases the file and fails with EIO
};

QString nameOf(Step step);

// Counts the steps reached on the files named (compared by file name, each with the temporary files beside it and
// the journals SQLite keeps for them: "<name>.tmp-XXXXXX", "<name>.new", "<name>-journal"), and fails step the
// nth time (from 1) it is reached; with nth 0 it only counts. Writes count for Write and ShortWrite alike.
void arm(Step step, int nth, const QStringList& fileNames);
void disarm();
// How often step was reached since arm().
int reached(Step step);
// Whether the armed failure happened, on which file, and whether in SQLite's file layer.
struct Fired
{
    bool happened = false;
    bool inSqlite = false;
    QString path;
};
Fired fired();

// Puts the fault layer over SQLite's default file layer, for every connection opened afterwards. For tests; once
// per process.
void installSqliteShim();

} // namespace filefaults
