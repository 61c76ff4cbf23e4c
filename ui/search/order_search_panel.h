#pragma once

#include "ui/search/order_search.h"

#include <QFrame>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace velkoran {

class TDM;
class TDM2;

// PainelPesqPedido3, "Pesquisa de Pedidos": the three search edits with the days field, the
// result grids over DM.DS_PEDIDOS, the wait panel and the two closing buttons, driving an
// OrderSearch. The order screen switches its own controls through the hooks.
class OrderSearchPanel3 : public QFrame, public OrderSearchView {
    Q_OBJECT

  public:
    OrderSearchPanel3(QWidget* parent, TDM& dm, TDM2& dm2);

    OrderSearch Search;

    // The order screen's buttons and header fields.
    std::function<void(bool enabled)> SetOrderButtonsEnabled;
    std::function<void(bool enabled)> SetOrderFieldsEnabled;

    QLineEdit* EditNomePedido3 = nullptr;
    QLineEdit* EditCodPedido3 = nullptr;
    QLineEdit* EditNomePaciente = nullptr;
    QLineEdit* Edit7 = nullptr;
    QLineEdit* Edit_Telefone = nullptr;
    QLineEdit* EditConvPedido3 = nullptr;
    QLabel* Label228 = nullptr;
    QTableView* GradePesqPedido3 = nullptr;
    QTableView* GradePesqPaciente3 = nullptr;
    QTableView* GradePesqConv3 = nullptr;
    QFrame* Painel_Aguarde = nullptr;
    QPushButton* BitBtn39 = nullptr;
    QPushButton* BotSairPesqPedido3 = nullptr;
    // Which search filled GradePesqPedido3: 1 client name, 3 order number.
    int GradeTag = 1;

    // OrderSearchView.
    void DisableOrderButtons() override;
    void EnableOrderButtons() override;
    void DisableOrderFields() override;
    void EnableOrderFields() override;
    void ShowSearchPanel() override;
    void HideSearchPanel() override;
    void ShowWait() override;
    void HideWait() override;
    void SetEditText(SearchEdit edit, const QString& text) override;
    void FocusEdit(SearchEdit edit) override;
    void FocusResultGrid(bool patients) override;
    void FocusAbandonButton() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QLineEdit* EditOf(SearchEdit edit) const;
    void ShowGrid(QTableView* grid);
    bool EditKey(SearchEdit edit, int key);
};

}  // namespace velkoran
