#include "framework/shared_transaction.h"

#include <utility>

#include "framework/quiet_release.h"
#include "framework/sql_connection.h"

namespace velkoran {

TSharedTransaction::TSharedTransaction(std::vector<TSQLConnection*> connections)
    : connections_(std::move(connections)) {
    std::erase(connections_, nullptr);
    for (TSQLConnection* connection : connections_) {
        connection->BeginSharedTransaction();
    }
}

TSharedTransaction::~TSharedTransaction() {
    for (TSQLConnection* connection : connections_) {
        ReleaseQuietly([connection] { connection->EndSharedTransaction(); });
    }
}

void TSharedTransaction::Commit() {
    while (!connections_.empty()) {
        TSQLConnection* connection = connections_.front();
        connections_.erase(connections_.begin());
        connection->EndSharedTransaction();
    }
}

}  // namespace velkoran
