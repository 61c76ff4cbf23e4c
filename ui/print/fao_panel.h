#pragma once

#include <QFrame>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace velkoran {

// Painel_FAO: the dilution scale and the potencies of the FAO formula's two sequences, with
// "OK" to import the formula's components and "Cancelar". Hidden until asked for; Enter in a
// potency moves on to the next control.
class FaoPanel : public QFrame {
    Q_OBJECT

  public:
    explicit FaoPanel(QWidget* parent);

    QLabel* Panel4 = nullptr;
    QComboBox* CB_Escala = nullptr;
    QLineEdit* Potencia1 = nullptr;
    QLineEdit* Potencia2 = nullptr;
    QPushButton* BitBtn4 = nullptr;
    QPushButton* BitBtn8 = nullptr;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace velkoran
