#pragma once
// Which node plays a table: a lease per table in the database (its owner and its end, judged by
// the database's clock so the nodes' own clocks need not agree), taken when a node opens or takes
// in a table and renewed while the node lives. A node that dies leaves its leases to run out, and
// the others then take its tables in; a node that stops cleanly gives them up at once.
#include <cstdint>
#include <string>
#include <vector>

#include "server/random_ids.h"
#include "server/store/database.h"

namespace server::game {

struct LeaseTerms {
    std::string nodeId = randomHex(16);  // new at each start, like the bus's
    double seconds = 6;                  // how long a lease lasts unrenewed
};

// A commit of a table whose lease another node holds now: the table is that node's to play.
class LeaseLost : public store::StoreError {
public:
    using store::StoreError::StoreError;
};

class TableLeases {
public:
    TableLeases(store::Database& db, LeaseTerms terms);

    const LeaseTerms& terms() const { return terms_; }

    // Each call is one statement, in the caller's transaction when one is open.
    // The table's lease is this node's from now on, unless another node holds it unexpired;
    // whether this node holds it.
    bool take(const std::string& tableId);
    // Whether this node still holds the lease, which
    // then lasts its full length again.
    bool hold(const std::string& tableId);
    // Every lease of this node lasts its full length again.
    void renewAll();
    // This node's leases end now: the others take its tables in at their next look.
    void releaseAll();
    // The table is gone: so is its lease.
    void drop(const std::string& tableId);
    // Every lease, whoever holds it, ends now. For a database that only one node uses at a time.
    void endAll();
    // The saved tables no other node holds (no lease, this node's, or one that has run out),
    // oldest first.
    std::vector<std::string> unheld();

private:
    // The SQL of the database's clock, in milliseconds.
    const char* now() const;
    int64_t lengthMs() const;

    store::Database& db_;
    LeaseTerms terms_;
};

}  // namespace server::game
