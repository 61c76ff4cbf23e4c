/*
 * Registers live scopes so a hook run before prompts can commit each scope's connections; sharing
 * is opened per connection on construction and closed by Commit or, with failures swallowed, by
 * the destructor.
 */
#include "framework/shared_transaction.h"

#include <utility>

#include "framework/quiet_release.h"
#include "framework/sql_connection.h"
#include "platform/prompts.h"

namespace velkoran {

namespace {

std::vector<TSharedTransaction*>& LiveScopes() {
    static std::vector<TSharedTransaction*> scopes;
    return scopes;
}

}  // namespace

TSharedTransaction::TSharedTransaction(std::vector<TSQLConnection*> connections)
    : connections_(std::move(connections)) {
    // Null entries are dropped, so the loops below need no checks.
    std::erase(connections_, nullptr);
    for (TSQLConnection* connection : connections_) {
        connection->BeginSharedTransaction();
    }
    // Installed once, by the first scope built; it walks whichever scopes are live when it runs.
    static const bool committedBeforePrompts = [] {
        SetBeforePrompt([] {
            for (TSharedTransaction* scope : LiveScopes()) {
                for (TSQLConnection* connection : scope->connections_) {
                    ReleaseQuietly([connection] { connection->CommitSharedSoFar(); });
                }
            }
        });
        return true;
    }();
    (void)committedBeforePrompts;
    LiveScopes().push_back(this);
}

TSharedTransaction::~TSharedTransaction() {
    std::erase(LiveScopes(), this);
    for (TSQLConnection* connection : connections_) {
        ReleaseQuietly([connection] { connection->EndSharedTransaction(); });
    }
}

void TSharedTransaction::Commit() {
    while (!connections_.empty()) {
        TSQLConnection* connection = connections_.front();
        // Removed before ending, so if that commit throws the destructor does not end it again.
        connections_.erase(connections_.begin());
        connection->EndSharedTransaction();
    }
}

}  // namespace velkoran
