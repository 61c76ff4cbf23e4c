#pragma once

#include <QString>
#include <map>
#include <set>
#include <vector>

namespace velkoran {
class TSQLConnection;
}

namespace velkoran::testing {

// Station 01's orders, items, numbers and the stock as SQL reads them from the work area and
// the central database, between two actions of the clerk.
struct ClerkOrder {
    QString type;
    QString vetf;
    std::map<QString, QString> header;  // the columns of the header fields, and CRM
    double total = 0;
    bool closed() const { return vetf.mid(1, 1) == QLatin1String("1"); }
};

struct ClerkItem {
    int line = 0;
    QString product;
    QString batch;
    QString unit;
    double quantity = 0;
    double price = 0;
    double total = 0;
    // What the supervisor's code guards: the item's product, quantity and batch.
    QString Guarded() const;
};

struct ClerkTables {
    std::map<int, ClerkOrder> workOrders;
    std::map<int, std::vector<ClerkItem>> workItems;
    std::map<int, ClerkOrder> centralOrders;
    std::map<int, std::vector<ClerkItem>> centralItems;
    std::set<int> numbering;                                // NUMPEDIDOS
    std::map<QString, double> balance;                      // SALDOPREVISTO of each batch
    std::map<QString, double> movedByBatch;                 // MOVEST by batch
    std::map<int, std::map<QString, double>> movedByOrder;  // "product/batch" of each order
    std::map<QString, QString> units;                       // the sale unit of each product
    std::map<QString, QString> prescribers;                 // MEDICOS: the name of each CRM

    // What the supervisor's code guards on an order: its health unit, prescriber and items, in
    // one text.
    static QString Guarded(const ClerkOrder& order, const std::vector<ClerkItem>& items);
};

// std::runtime_error when a statement fails.
ClerkTables ReadClerkTables(TSQLConnection& central, TSQLConnection& work);

}  // namespace velkoran::testing
