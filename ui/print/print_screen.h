#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QPushButton;
class QWidget;

namespace velkoran {

class FaoPanel;
class PrintPreviewPanel;

// The order screen's printing: "Montar OM FAO" builds the printout of the current work-area
// order and shows it in the preview, "Imprimir" hands it to the print program, "&Importar
// FAO " fills an empty order with the FAO formula's components. The panels are made on the
// order screen's client area, over what is already there.
class PrintScreen : public QObject {
    Q_OBJECT

  public:
    // The buttons of the order screen that open the preview and the FAO panel, the stock query
    // button and panel that both put away first, and the panel built after them on the client
    // area.
    PrintScreen(QWidget* client, QPushButton* buildButton, QPushButton* importButton,
                QPushButton* stockButton, QWidget* stockPanel, QWidget* next);

    // Built with the other the first time either is needed.
    PrintPreviewPanel* PainelImprime();
    FaoPanel* Painel_FAO();
    // Run when the FAO import ends, done or failed: closes the product entry and gives the
    // order's controls back.
    std::function<void()> AfterImport;
    // Run when the FAO panel opens: the order it was opened for stays the one shown (no other
    // order is moved to, opened or searched) until the import is done or given up.
    std::function<void()> BeforeImport;

    void BotImprimeClick();      // "Montar OM FAO"
    void BotImprPedidoClick();   // "Imprimir"
    void BitBtn22Click();        // "Voltar"
    void ImprimirPedidoClick();  // "&Importar FAO "
    void BitBtn4Click();         // "OK" of the FAO panel
    void BitBtn8Click();         // "Cancelar" of the FAO panel

  private:
    void BuildPanels();
    void PutStockAway();

    // The order shown when the FAO panel opened ("station.number"): the import writes into it
    // and no other.
    QString faoOrder_;

    QWidget* client_;
    QWidget* next_;
    PrintPreviewPanel* preview_ = nullptr;
    FaoPanel* fao_ = nullptr;

    QPushButton* stockButton_;
    QWidget* stockPanel_;
};

}  // namespace velkoran
