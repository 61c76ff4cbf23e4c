#pragma once

#include <QFrame>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace velkoran {

class PrintLineTable;

// PainelImprime, the preview of the order's printout over the order screen: the printout in
// a fixed-pitch memo the clerk scrolls but never types into, its font size with the buttons
// that change it, "I&mprimir" and "Voltar". Hidden until a preview is built.
class PrintPreviewPanel : public QFrame {
    Q_OBJECT

  public:
    explicit PrintPreviewPanel(QWidget* parent);

    // The memo shows the table's lines from its second line on; its first stays blank.
    void ShowLines(const PrintLineTable& table);
    QStringList MemoLines() const;

    // The font one point smaller or larger (BitBtn25, BitBtn26); Tamanho shows the new size.
    void BitBtn25Click() { ChangeFontSize(-1); }
    void BitBtn26Click() { ChangeFontSize(+1); }
    int FontPointSize() const { return pointSize_; }

    QLabel* Label31 = nullptr;
    QPlainTextEdit* RelPed = nullptr;
    QLabel* Tamanho = nullptr;
    QPushButton* BitBtn25 = nullptr;
    QPushButton* BitBtn26 = nullptr;
    QPushButton* BotImprPedido = nullptr;
    QPushButton* BitBtn22 = nullptr;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void ChangeFontSize(int step);

    int pointSize_ = 0;
};

}  // namespace velkoran
