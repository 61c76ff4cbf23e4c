#pragma once

#include <QFrame>
#include <QLineEdit>
#include <QStringList>
#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableView;

namespace velkoran {

class TDM;
class TDM2;
class TDBEditBinder;

// Painel_Estoque: the batches of the current product (DM.EstLote). Enter or a double click in
// DBGrid1 copies the batch's supplier, batch and place into the current item and hands the
// focus back (the panel stays open); BitBtn6 closes it.
class StockBatchPanel : public QFrame {
    Q_OBJECT

  public:
    StockBatchPanel(QWidget* parent, TDM& dm, TDM2& dm2);

    // Fills the product's description and code from the batch list.
    void ShowProduct();

    // Asked before a batch is copied: false when the current order may not be changed now,
    // and nothing is copied.
    std::function<bool()> MayChangeItem;
    // After a batch was copied: DBGridItens focused (DBNavigator2 when it cannot be).
    std::function<void()> OnBatchChosen;
    // After BitBtn6 closed the panel: "Consultar &Estoque" enabled, the order fields enabled.
    std::function<void()> OnClosed;

    QLabel* LabelDescricao = nullptr;
    QLabel* LabelCodigo = nullptr;
    QTableView* DBGrid1 = nullptr;
    QPushButton* BitBtn6 = nullptr;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void ChooseBatch();

    TDM& dm_;
    TDM2& dm2_;
};

// Panel_EstoqueInsuficiente: the items the batch choice could not cover.
class InsufficientStockPanel : public QFrame {
    Q_OBJECT

  public:
    explicit InsufficientStockPanel(QWidget* parent);

    // Shown at left 120, top 105, width 532, height 352 with the lines, focused.
    void ShowLines(const QStringList& lines);
    // Hidden and emptied.
    void HideLines();

    QPlainTextEdit* Memo_EstoqueInsuficiente = nullptr;
    QPushButton* btn3 = nullptr;

  protected:
    void focusOutEvent(QFocusEvent* event) override;
};

// PainelCrediario with its close button BitBtn49.
class CreditPanel : public QFrame {
    Q_OBJECT

  public:
    explicit CreditPanel(QWidget* parent);

    // After BitBtn49 hid the panel: the order buttons and fields enabled, DBEditPedCRM focused.
    std::function<void()> OnClosed;

    QPushButton* BitBtn49 = nullptr;
};

// DBEdit5 "Observações" on OBS1 of DM2.PEDIDOS: the info-background colour while it has the
// focus, Enter moves on to the next control.
class ObservationField : public QLineEdit {
    Q_OBJECT

  public:
    ObservationField(QWidget* parent, TDM2& dm2);

  protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    TDBEditBinder* binder_;
};

}  // namespace velkoran
