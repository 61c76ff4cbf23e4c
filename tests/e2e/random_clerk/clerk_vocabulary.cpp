/*
 * Holds the fixed choices that a clerk action picks by index, along with the keys, header fields
 * and navigator buttons it can press. It also holds the rule for what a typed quantity should
 * become.
 */
#include "tests/e2e/random_clerk/clerk_vocabulary.h"

#include "ui/form1/order_panel.h"

namespace velkoran::testing {

const std::vector<QString> kClerkProducts = {"7891000000011", "7891000000028", "7891000000035",
                                             "7891000000042", "7891999999999"};
const std::vector<QString> kClerkWords = {"dipirona", "amox", "xarope"};
const std::vector<QString> kClerkQuantities = {"1",       "3",        "10",  "2.5", "0",
                                               "9999999", "99999999", "abc", "2,5", "1e"};
const std::vector<QString> kClerkTexts = {"JOSE TESTE", "ANA LIMA", "DR. PAULO REIS", "1234"};
const std::vector<QString> kClerkTypes = {"Pedido", "Orçam", "Cancel"};

const std::vector<ClerkKey>& ClerkKeys() {
    static const std::vector<ClerkKey> keys = {
        {"Enter", Qt::Key_Return, Qt::NoModifier},
        {"Esc", Qt::Key_Escape, Qt::NoModifier},
        {"Tab", Qt::Key_Tab, Qt::NoModifier},
        {"Insert", Qt::Key_Insert, Qt::NoModifier},
        {"Down", Qt::Key_Down, Qt::NoModifier},
        {"Ctrl+Del", Qt::Key_Delete, Qt::ControlModifier},
        {"Alt+F", Qt::Key_F, Qt::AltModifier},
        {"(", Qt::Key_ParenLeft, Qt::NoModifier},
    };
    return keys;
}

const std::vector<ClerkField>& ClerkFields() {
    // Each field pairs a PEDIDOS column with the OrderPanel member that edits it; every column
    // here is among those ReadOrders reads into the header.
    static const std::vector<ClerkField> fields = {
        {"health unit", "NOME", &OrderPanel::DBEdit1},
        {"patient", "PACIENTE", &OrderPanel::DBEdit3},
        {"patient's telephone", "FONEPACIENTE", &OrderPanel::DBEdit4},
        {"prescriber", "MEDICO", &OrderPanel::DBEdit13},
    };
    return fields;
}

const std::vector<QString>& ClerkNavigatorButtons() {
    static const std::vector<QString> buttons = {"nbFirst", "nbPrior", "nbNext", "nbLast"};
    return buttons;
}

ExpectedQuantity ExpectedQuantityOf(const QString& typed) {
    // The cell drops letters as they are typed; "e" and "," reach it and make no number.
    QString kept;
    for (const QChar c : typed) {
        if (c.isDigit() || c == u'.' || c == u',' || c == u'e')
            kept += c;
    }
    bool number = false;
    const double value = kept.toDouble(&number);
    return {number && !kept.contains(u'e'), value};
}

}  // namespace velkoran::testing
