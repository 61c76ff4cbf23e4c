#pragma once

#include <QFrame>

class QPushButton;
class QTableView;

namespace velkoran {

class ItemSearch;
class TDataSource;

// PainelOpcoesDeComponentes, "Produtos mais próximos": the stock options the description
// search found (DM.DS_Estoq). Enter in the grid confirms the current option, any other typed
// character (Esc too) cancels; arrow keys move in the grid.
class ComponentOptionsPanel : public QFrame {
    Q_OBJECT

  public:
    ComponentOptionsPanel(QWidget* parent, TDataSource& stock, ItemSearch& search);

    // ShowComponentOptionsPanel and the hiding of the item search.
    void ShowOptions();
    void HideOptions();

    QTableView* GradeOpComponentes = nullptr;
    QPushButton* BotEnterOpComp = nullptr;
    QPushButton* BotcancOpComp = nullptr;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace velkoran
