#pragma once

#include "ui/tcolor.h"

#include <QObject>
#include <QString>

class QLabel;
class QTimer;
class QWidget;

namespace velkoran {

// How the delivery label shows a place.
struct DeliveryLook {
    QString caption;
    TColor background;
    TColor font;
};

// "US" shows the health unit's look; any other place, the pharmacy's.
DeliveryLook DeliveryLookFor(const QString& place);

// The delivery place of the order screen: the label PainelEntrega under its heading and the
// two choices a click on it offers for one tick of Timer2. A choice writes CODENTREGA of the
// work-area order ("FA" at the pharmacy, "US" at the health unit) and leaves the order in
// edit, to be saved with the order.
class DeliveryChoice : public QObject {
    Q_OBJECT

  public:
    explicit DeliveryChoice(QWidget* form);

    QLabel* PainelEntrega = nullptr;
    QLabel* BotLoja = nullptr;       // "Na Farmácia"
    QLabel* BotDomicilio = nullptr;  // "Na Unid. de Saúde"
    QTimer* Timer2 = nullptr;

    // The label for the place of the order that became current (the order rules' view of it).
    void ShowPlace(bool atHealthUnit);

    void PainelEntregaClick();
    void BotLojaClick();
    void BotDomicilioClick();
    void Timer2Timer();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Choose(const char* place);
    void Paint(QLabel* label, const DeliveryLook& look);
    void ShowChoices(bool visible);
};

}  // namespace velkoran
