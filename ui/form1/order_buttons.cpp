/*
 * Builds the column of order buttons at the form's right edge, one button per row. Each button's
 * position comes only from its row index.
 */
#include "ui/form1/order_buttons.h"

#include "ui/widget_builder.h"

#include <QPushButton>

namespace velkoran {

namespace {

constexpr int kLeft = 632;
constexpr int kWidth = 168;
constexpr int kHeight = 33;
// Each row starts 41 pixels below the last and a button is 33 high, which leaves an 8-pixel gap
// between buttons.
constexpr int kStep = 41;

QPushButton* columnButton(QWidget* form, const char* name, const char* caption, int row) {
    // The top is 8 + row × 41: row 0 sits at 8, and row 9 sits at 8 + 369 = 377.
    return makeButton(form, QString::fromLatin1(name), QString::fromUtf8(caption),
                      {kLeft, 8 + row * kStep, kWidth, kHeight});
}

}  // namespace

OrderButtons buildOrderButtons(QWidget* form) {
    OrderButtons b;
    b.BotAddItem = columnButton(form, "BotAddItem", "&Abrir Pedido", 0);
    b.BitBtn5 = columnButton(form, "BitBtn5", "&Fechar Pedido", 1);
    b.BitBtn7 = columnButton(form, "BitBtn7", "Pes&quisar Pedidos", 2);
    b.ImprimirPedido = columnButton(form, "ImprimirPedido", "&Importar FAO ", 3);
    b.BotMontarOM = columnButton(form, "BotMontarOM", "Montar OM FAO", 4);
    b.BitBtn2 = columnButton(form, "BitBtn2", "Consultar &Estoque", 5);
    // Rows 6 to 8 stay empty, so "Sai&r" sits apart at the bottom of the column.
    b.FechPedidos = columnButton(form, "FechPedidos", "Sai&r", 9);
    return b;
}

}  // namespace velkoran
