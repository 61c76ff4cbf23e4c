#include "app/startup/column_lists.h"

#include "data/schema/catalog.h"
#include "tests/unit/platform/qt_printers.h"

#include <gtest/gtest.h>

namespace velkoran {
namespace {

QStringList columnsOf(const QString& list) {
    return list.split(QLatin1Char(','), Qt::SkipEmptyParts);
}

// Every name of every list is a column of its table, so the SQL texts built from them run.
// (COMPRAS is not among the tables this program reads, so its list has nothing to meet.)
TEST(ColumnLists, EveryNameIsAColumnOfItsTable) {
    SetFormulaColumnLists();
    SetColumnLists();
    struct List {
        const QString* columns;
        const char* table;
        const char* alias;
    };
    const List lists[] = {
        {&CamposMovest, "MOVEST", ""},     {&CamposConvenio, "CONVENIO", ""},
        {&CamposComponen, "COMPONEN", ""}, {&CamposClientes, "CLIENTES", ""},
        {&CamposMedicos, "MEDICOS", ""},   {&CamposContasPR, "CONTASPR", ""},
        {&CamposItens, "ITENS", ""},       {&CamposEntregar, "ENTREGAR", ""},
        {&CamposPedidos, "PEDIDOS", ""},   {&CamposPedidosA, "PEDIDOS", "A."},
        {&CamposFormulas, "FORMULAS", ""}, {&CamposCompForm, "COMPFORM", ""},
    };
    for (const List& list : lists) {
        SCOPED_TRACE(list.table);
        const schema::Table* table = schema::FindTable(QLatin1String(list.table));
        ASSERT_NE(table, nullptr);
        const QStringList names = columnsOf(*list.columns);
        EXPECT_FALSE(names.isEmpty());
        for (QString name : names) {
            name = name.trimmed();
            ASSERT_TRUE(name.startsWith(QLatin1String(list.alias))) << name.toStdString();
            EXPECT_NE(table->column(name.mid(qstrlen(list.alias))), nullptr) << name.toStdString();
        }
    }
}

TEST(ColumnLists, StockListJoinsBatchesAndProducts) {
    SetColumnLists();
    for (QString name : columnsOf(CamposEstoq)) {
        name = name.trimmed();
        const char* table = name.startsWith(QLatin1String("A.")) ? "ESTLOTE" : "COMPONEN";
        EXPECT_NE(schema::FindTable(QLatin1String(table))->column(name.mid(2)), nullptr)
            << name.toStdString();
    }
}

TEST(ColumnLists, AliasedOrderListFollowsTheOrderList) {
    SetColumnLists();
    const QStringList plain = columnsOf(CamposPedidos);
    const QStringList aliased = columnsOf(CamposPedidosA);
    ASSERT_EQ(plain.size(), 62);
    ASSERT_EQ(aliased.size(), plain.size());
    for (qsizetype i = 0; i < plain.size(); ++i) {
        EXPECT_EQ(aliased[i].trimmed(), "A." + plain[i].trimmed());
    }
    EXPECT_TRUE(CamposPedidos.startsWith("ESTACAO, NPEDIDO, NOME, ENDER1"));
    EXPECT_TRUE(CamposPedidosA.endsWith("A.CCF, A.CODLIVRO"));
}

}  // namespace
}  // namespace velkoran
