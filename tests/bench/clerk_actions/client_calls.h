#pragma once

#include <QString>

namespace velkoran::bench {

// What the database client was asked to do between Record and Stop: the statements run, with
// their values and databases, and how many attachments were made. The program's own statements
// only: the column descriptions Qt's driver reads from the system tables are its own work.
struct ClientCalls {
    int attaches = 0;
    int statements = 0;
    int transactions = 0;
    // Spent inside the client library's calls.
    double seconds = 0;
};

void Record();
ClientCalls Stop();

// The recorded statements run again by the database client alone: one attachment to each
// database the program attached to during the recording (none to those it kept attached), one
// transaction per database, each statement prepared, run with the recorded values and its
// rows fetched; then undone and committed, so that the commit writes what it would have.
// A statement that fails again (an insert of a key the program's own insert holds now) is
// counted.
struct ReplayResult {
    double seconds = 0;
    int failed = 0;
};
ReplayResult Replay();

}  // namespace velkoran::bench
