#pragma once

#include "framework/params.h"

#include <QString>
#include <QVariant>

namespace velkoran {

class TDM2;
class TSQLConnection;

// The order becomes the seller's only while its seller is still the one shown (NULL for none);
// true when it did. A station that changed the order meanwhile wins. Database errors are raised.
bool TakeOverOrder(TSQLConnection& workArea, const QString& station, const QVariant& number,
                   const QVariant& shownSeller, const QString& seller);

// The list of every order standing in the work areas (Painel_Pedidos_Abertos over
// DM2.PEDIDOS) and the take-over of one of them by the current user.
class OpenOrdersList {
  public:
    explicit OpenOrdersList(TDM2& dm2) : dm2_(dm2) {}

    // "Ver todos os pedidos abertos no momento": the user's own command text is kept and the
    // list shows every order by seller, date and time. columns is CamposPedidos.
    void Show(const QString& columns);
    // "Trazer este pedido para minha área de trabalho": asks first, and the order becomes the
    // user's only while its seller is still the one the list shows; another clerk's take-over
    // in the meantime is reported and changes nothing. True when it was taken.
    bool TakeOver();
    // "Voltar": the user's own list back, on the order that was current in the list.
    void Close();

  private:
    TDM2& dm2_;
    QString savedCommandText_;
    TParams savedParams_;
};

}  // namespace velkoran
