#pragma once

#include <vector>

namespace velkoran {

class TSQLConnection;

// While it lives, each connection's reads, statements and applied updates run in one
// transaction of that connection, started by the first of them (TSQLConnection::
// BeginSharedTransaction). Commit ends them; otherwise they are committed quietly when it goes,
// so that what was written before a failure stays written, as it would have in transactions
// of its own. Missing connections (a module not created) are passed over. Scopes nest on a
// connection: the outermost one ends its transaction. Before any message or question is shown,
// what the shared transactions hold is committed: no row stays locked, and no transaction
// open, while the clerk reads it.
class TSharedTransaction {
  public:
    explicit TSharedTransaction(std::vector<TSQLConnection*> connections);
    ~TSharedTransaction();
    TSharedTransaction(const TSharedTransaction&) = delete;
    TSharedTransaction& operator=(const TSharedTransaction&) = delete;

    // Raises the engine's error of a commit that fails.
    void Commit();

  private:
    std::vector<TSQLConnection*> connections_;
};

}  // namespace velkoran
