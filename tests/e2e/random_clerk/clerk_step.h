#pragma once

#include "tests/e2e/random_clerk/clerk_action.h"

#include <QStringList>
#include <optional>

namespace velkoran::testing {

// What the clerk's hands saw while they did one action: the order shown, what was typed where,
// and what the program put before the clerk.
struct ClerkStep {
    ClerkAction action;
    int shownBefore = -1;  // the order shown when the action began; -1 for none
    int shownAfter = -1;
    QStringList seen;  // messages, questions with their answers, dialogs
    // A panel that tells the clerk why the order did not close (the short stock, the code).
    bool refusalPanelAfter = false;
    // Every dataset of the order screen at rest, nothing being typed.
    bool settled = false;

    // A quantity typed into the quantity cell of this item.
    struct TypedQuantity {
        int order = 0;
        int line = 0;
        QString product;
        QString text;
    };
    std::optional<TypedQuantity> quantity;

    // A text typed into a header field of the order shown.
    struct TypedField {
        int order = 0;
        QString column;
        QString text;
    };
    std::optional<TypedField> field;
    // The column of the header field that had the focus when the action began: the keys of an
    // action other than the field's own went into it too.
    QString focusedColumn;

    // "&Fechar Pedido" pressed (button or Alt+F) while it could act on the order shown.
    bool closePressed = false;
    // The right supervisor's code typed over this order.
    std::optional<int> codeGivenFor;
};

}  // namespace velkoran::testing
