#pragma once

class QPushButton;
class QWidget;

namespace velkoran {

// The column of order buttons at the right of the order screen. They stay visible on the
// login panel, disabled but for "Sai&r".
struct OrderButtons {
    QPushButton* BotAddItem = nullptr;      // "&Abrir Pedido"
    QPushButton* BitBtn5 = nullptr;         // "&Fechar Pedido"
    QPushButton* BitBtn7 = nullptr;         // "Pes&quisar Pedidos"
    QPushButton* ImprimirPedido = nullptr;  // "&Importar FAO "
    QPushButton* BotMontarOM = nullptr;     // "Montar OM FAO"
    QPushButton* BitBtn2 = nullptr;         // "Consultar &Estoque"
    QPushButton* FechPedidos = nullptr;     // "Sai&r"
};

OrderButtons buildOrderButtons(QWidget* form);

}  // namespace velkoran
