#pragma once

#include <QString>
#include <cstdint>
#include <random>
#include <vector>

namespace velkoran::testing {

// One thing the clerk does at the order screen. What it types is chosen when the action is
// drawn, and so are the answers to the questions the program asks during it: a run is the same
// for the same actions, whatever actions are left out around them.
struct ClerkAction {
    enum class Kind {
        OpenOrder,     // "&Abrir Pedido"
        Scan,          // a product's code typed where the focus is, and Enter
        SearchWord,    // a word typed where the focus is, and Enter
        Quantity,      // a quantity typed into the current item's quantity cell
        Key,           // one key where the focus is
        Close,         // "&Fechar Pedido" clicked
        LockCode,      // the supervisor's code typed into its panel
        SearchOrders,  // "Pes&quisar Pedidos", an order number, and the order brought back
        HeaderField,   // a header field typed into
        OrderType,     // a type chosen in the order's type list
        Navigate,      // a navigator button under the items
        FaoImport,     // "&Importar FAO "
        FaoOk,         // "OK" of the FAO panel
        // The program as a process of its own, as the station runs it:
        StartCopy,  // a copy more on the station, logged in
        KillCopy,   // the newest copy alive killed (SIGKILL), as a power cut ends it
        EndCopy,    // the newest copy alive ended as the session's end ends it (SIGTERM)
        CopyOrder,  // in the newest copy: "&Abrir Pedido" and a product scanned
    };
    Kind kind = Kind::Key;
    int what = 0;               // which product, quantity, key, field, type or button
    int text = 0;               // which text, for a header field
    bool halfTyped = false;     // typed without the Enter that ends it
    std::uint32_t answers = 0;  // two bits for each question asked during the action

    // As the clerk would tell it: "quantity \"9999999\" Enter".
    QString Describe() const;
};

// Draws a run's actions at the order screen from the seed.
std::vector<ClerkAction> DrawClerkActions(std::uint64_t seed, int count);
// Draws a run of the station's copies from the seed: the first starts a copy.
std::vector<ClerkAction> DrawStationActions(std::uint64_t seed, int count);

}  // namespace velkoran::testing
