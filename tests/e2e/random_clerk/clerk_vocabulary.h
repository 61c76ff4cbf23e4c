#pragma once

#include <QLineEdit>
#include <QString>
#include <Qt>
#include <vector>

namespace velkoran {
struct OrderPanel;
}

namespace velkoran::testing {

// What the clerk types, presses and touches, by the index an action carries.
extern const std::vector<QString> kClerkProducts;    // bar codes; the last is no product
extern const std::vector<QString> kClerkWords;       // words of the item search
extern const std::vector<QString> kClerkQuantities;  // valid, zero, huge, no number, comma
extern const std::vector<QString> kClerkTexts;       // for the header fields
extern const std::vector<QString> kClerkTypes;       // order types chosen

struct ClerkKey {
    QString name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};
const std::vector<ClerkKey>& ClerkKeys();

// A header field and the column of the work-area order it shows.
struct ClerkField {
    QString name;
    QString column;
    QLineEdit* OrderPanel::*widget;
};
const std::vector<ClerkField>& ClerkFields();

// The navigator's buttons by their object names.
const std::vector<QString>& ClerkNavigatorButtons();

// A quantity text as the cell should take it: the number, or none for a text that is no
// number and must be refused.
struct ExpectedQuantity {
    bool number = false;
    double value = 0;
};
ExpectedQuantity ExpectedQuantityOf(const QString& typed);

}  // namespace velkoran::testing
