#pragma once

#include <QChar>
#include <QFrame>
#include <QString>
#include <functional>

class QLineEdit;

namespace velkoran {

// PainelPesqItem, "Identificação do Medicamento": the one line a clerk types to add an item, a
// product code or part of its description. Entering the edit clears it; Enter and Esc go to
// OnKeyPress (Esc is the edit's own key here, not the window's cancel key).
class ItemEntryPanel : public QFrame {
    Q_OBJECT

  public:
    explicit ItemEntryPanel(QWidget* parent);

    // EditCodProdKeyPress: true when the key was taken.
    std::function<bool(QChar key, const QString& text)> OnKeyPress;

    QLineEdit* EditCodProd = nullptr;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace velkoran
