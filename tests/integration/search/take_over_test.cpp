#include "data/modules/tdm2.h"
#include "data/rules/open_orders.h"
#include "data/rules/sql_helpers.h"
#include "data/session/login_values.h"
#include "platform/scripted_prompts.h"
#include "tests/support/firebird_test_server.h"
#include "tools/dbtool/database_setup.h"

#include <gtest/gtest.h>

using namespace velkoran;
using namespace velkoran::schema;

namespace {

SeedRow WorkAreaOrder(const char* station, int number, const char* seller) {
    return {"PEDIDOS",
            kInterface,
            {{"ESTACAO", station},
             {"NPEDIDO", number},
             {"VENDEDOR", seller},
             {"TIPOPEDIDO", "Pedido"}}};
}

QString SellerOf(TClientDataSet& orders, const QString& station, int number) {
    EXPECT_TRUE(orders.Locate("ESTACAO;NPEDIDO", {station, number}));
    return orders.FieldByName("VENDEDOR").AsString();
}

// Two stations on one server: Maria's list shows João's orders; Pedro, at another station,
// takes one of them first. Maria's take-over of that order is refused and Pedro keeps it; her
// take-over of another asks first and then makes it hers.
TEST(OpenOrdersTakeOver, AnotherClerkRacingKeepsTheOrder) {
    velkoran::testing::FirebirdTestServer server;
    server.Start();
    const dbtool::Place place{server.ServerSetting(), {}};
    // The server starts with empty files; the tool makes them again with their tables.
    dbtool::DropDatabase(place, kCentral);
    dbtool::DropDatabase(place, kInterface);
    dbtool::SetUpDatabase(place, kCentral, {});
    dbtool::SetUpDatabase(place, kInterface,
                          {WorkAreaOrder("01", 1, "Maria"), WorkAreaOrder("02", 5, "Joao"),
                           WorkAreaOrder("03", 7, "Joao")});
    ScriptedPrompts prompts;
    ScopedPrompts scopedPrompts(prompts);
    CurrentUserName = "Maria";
    CurrentStation = "01";

    TDM2 dm2(DatabaseServers{server.ServerSetting(), server.ServerSetting()});
    TClientDataSet& orders = dm2.PEDIDOS;
    const QString columns = DesignedColumns("TDM2", dm2.SQLDS_Pedidos);
    TParams mine;
    mine.SetValue("VENDEDOR", "Maria");
    ReopenDetail(orders, "select " + columns + " from PEDIDOS where VENDEDOR = :VENDEDOR", mine);
    ASSERT_EQ(orders.RecordCount(), 1);

    OpenOrdersList list(dm2);
    list.Show(columns);
    ASSERT_EQ(orders.RecordCount(), 3);

    TSQLConnection otherStation("OtherStation");
    otherStation.Params = TSQLConnection::InterbaseParams(
        server.ServerSetting() + ":C:\\velkoran\\interfac\\velkoran.bd", "win1252");
    ASSERT_TRUE(TakeOverOrder(otherStation, "02", 5, "Joao", "Pedro"));

    EXPECT_EQ(SellerOf(orders, "02", 5), "Joao");  // as Maria's list still shows it
    prompts.answer(mrYes, QStringLiteral("Trazer o pedido 02.5 de Joao para a sua área de "
                                         "trabalho?"));
    EXPECT_FALSE(list.TakeOver());
    EXPECT_EQ(prompts.texts().last(), QStringLiteral("O pedido 02.5 não foi trazido: outro "
                                                     "atendente já o levou para a sua área de "
                                                     "trabalho."));
    EXPECT_EQ(SellerOf(orders, "02", 5), "Pedro");

    EXPECT_EQ(SellerOf(orders, "03", 7), "Joao");
    prompts.answer(mrNo);
    EXPECT_FALSE(list.TakeOver());
    EXPECT_EQ(SellerOf(orders, "03", 7), "Joao");
    prompts.answer(mrYes);
    EXPECT_TRUE(list.TakeOver());
    EXPECT_EQ(SellerOf(orders, "03", 7), "Maria");

    // Back to Maria's own list, on the order she took.
    list.Close();
    EXPECT_EQ(orders.RecordCount(), 2);
    EXPECT_EQ(orders.FieldByName("NPEDIDO").AsInteger(), 7);
    EXPECT_EQ(prompts.pendingAnswers(), 0u);

    orders.Close();
    otherStation.Close();
    dm2.SQLConnection1.Close();
    CurrentUserName.clear();
    CurrentStation.clear();
}

}  // namespace
