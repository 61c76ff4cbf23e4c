#pragma once

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QWidget;

namespace velkoran {

class TDataSource;

// The order screen proper: the header of the current order (number, type, client, patient,
// prescriber, date and seller), its items grid and the navigator over the user's open orders.
struct OrderPanel {
    QFrame* PainelPedidos = nullptr;
    QLabel* Label23 = nullptr;
    QLabel* LabelNumPedido = nullptr;
    QComboBox* DBComboBox5 = nullptr;  // order type
    QLabel* LQdePed = nullptr;         // count of open orders
    QLabel* Label1 = nullptr;          // "&Unidade de saúde"
    QLineEdit* DBEdit1 = nullptr;      // client name
    QLineEdit* DBEdit2 = nullptr;      // registration number of the client
    QLineEdit* DBEdit3 = nullptr;      // patient
    QLineEdit* DBEdit4 = nullptr;      // patient's telephone
    QLineEdit* DBEditPedCRM = nullptr;
    QComboBox* DBComboConselho = nullptr;
    QComboBox* DBComboUFConselho = nullptr;
    QLineEdit* DBEdit13 = nullptr;  // prescriber's name
    QLineEdit* DBEdit14 = nullptr;  // order date
    QPushButton* SpeedButton1 = nullptr;
    QComboBox* DBEdit18 = nullptr;  // seller who took the order
    QTableView* DBGridItens = nullptr;
    QWidget* DBNavigator2 = nullptr;
};

OrderPanel buildOrderPanel(QWidget* form);

// The navigator's buttons move through the open orders of the given source.
void bindOrderNavigator(const OrderPanel& panel, TDataSource& orders);

}  // namespace velkoran
