#include "app/login/order_screen_preparation.h"

#include "app/startup/created_module.h"
#include "data/modules/tdm.h"
#include "data/modules/tdm2.h"
#include "data/rules/close_order.h"
#include "data/rules/orphaned_items.h"
#include "data/rules/sql_helpers.h"
#include "data/schema/column_lists.h"
#include "data/session/login_values.h"
#include "platform/prompts.h"
#include "ui/form1/tform1.h"

#include <QComboBox>

namespace velkoran {

namespace {

constexpr qsizetype kOrderTypeWidth = 10;

QString DefaultOrderType() {
    TClientDataSet& defaults = Created(DM2).Padrao;
    defaults.Open();
    const QString type =
        defaults.FieldByName(QStringLiteral("TIPOPEDIDO")).AsString().left(kOrderTypeWidth);
    defaults.Close();
    return type;
}

}  // namespace

void PrepareOrderScreen(TForm1& form) {
    const QString type = DefaultOrderType();
    // Any other default keeps the designed choices, which the order screen changes per order.
    if (QStringList{"Pedido", "Orçam", "Repos"}.contains(type)) {
        QComboBox& types = *form.order.DBComboBox5;
        types.clear();
        types.addItems({"Pedido", "Orçam", "Cancel", "Repos", "Remanej"});
    }
    LoadUserOrders();
    form.EnableOrderButtons();
    form.EnableOrderFields();
}

void LoadUserOrders() {
    TDM2& dm2 = Created(DM2);
    dm2.PEDIDOS.Close();
    // A close that committed centrally just before the program ended still owes the work
    // area its delete; an unreachable central database leaves that for the next login.
    IgnoringErrors([&dm2] { FinishInterruptedCloses(Created(DM), dm2, CurrentStation); });
    // Items a program left behind without their order are shown again as an order of their
    // own, never as part of the next order given that number.
    QStringList restored;
    IgnoringErrors([&dm2, &restored] { restored = RestoreOrphanedItems(dm2, CurrentStation); });
    if (!restored.isEmpty()) {
        ShowMessage(QStringLiteral("ATENÇÃO: Foram encontrados itens gravados sem o seu pedido, "
                                   "deixados por um programa encerrado no meio do pedido. Eles "
                                   "foram recuperados no(s) pedido(s) ") +
                    restored.join(QStringLiteral(", ")) +
                    QStringLiteral(". Confira a unidade de saúde, o paciente e o profissional "
                                   "antes de fechá-lo(s)."));
    }
    // The seller is bound, so that a name with an apostrophe selects its orders like any other.
    dm2.SQLDS_Pedidos.SetCommandText(
        QStringLiteral("Select ") + CamposPedidos +
        QStringLiteral(" from PEDIDOS where (IMPORTADO = 'R' OR IMPORTADO IS NULL) and "
                       "VENDEDOR = :VENDEDOR order by ESTACAO, NPEDIDO"));
    dm2.SQLDS_Pedidos.Params.SetValue(QStringLiteral("VENDEDOR"), CurrentUserName);
    dm2.PEDIDOS.Open();
    dm2.PEDIDOS.Last();
}

}  // namespace velkoran
