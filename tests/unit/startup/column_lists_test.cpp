#include "app/startup/column_lists.h"

#include "data/schema/catalog.h"
#include "tests/unit/platform/qt_printers.h"

#include <gtest/gtest.h>

namespace velkoran {
namespace {

QStringList columnsOf(const QString& list) {
    QStringList names = list.split(QLatin1Char(','));
    for (QString& name : names) {
        name = name.trimmed();
    }
    return names;
}

// Each list has its columns, from the first to the last, and every name is a column of its
// table, so the SQL texts built from them run. (COMPRAS is not among the tables this program
// reads, so its names have nothing to meet.)
TEST(ColumnLists, EachListNamesTheColumnsOfItsTable) {
    SetFormulaColumnLists();
    SetColumnLists();
    struct List {
        const QString* columns;
        const char* table;
        int count;
        const char* first;
        const char* last;
    };
    const List lists[] = {
        {&CamposMovest, "MOVEST", 21, "CODMOVEST", "VALIDADE"},
        {&CamposConvenio, "CONVENIO", 21, "CODIGOCONVENIO", "ENTRA_COMISSAO"},
        {&CamposCompras, nullptr, 27, "ESTACAO", "OBSERVACAO"},
        {&CamposComponen, "COMPONEN", 63, "CODIGO", "GRUPOPRECO"},
        {&CamposClientes, "CLIENTES", 36, "ESTACAO", "CREDITOUTILIZADO"},
        {&CamposMedicos, "MEDICOS", 22, "CRM", "UFCONSELHO"},
        {&CamposContasPR, "CONTASPR", 25, "CODIGOCPR", "OBSERVACAO"},
        {&CamposItens, "ITENS", 32, "ESTACAO", "NUMDAV"},
        {&CamposEntregar, "ENTREGAR", 16, "ESTACAO", "IMPORTADO"},
        {&CamposPedidos, "PEDIDOS", 62, "ESTACAO", "CODLIVRO"},
        {&CamposFormulas, "FORMULAS", 16, "CODIGOFORM", "ROTULO"},
        {&CamposCompForm, "COMPFORM", 9, "CODIGOCF", "COMPONENTE"},
    };
    for (const List& list : lists) {
        const QStringList names = columnsOf(*list.columns);
        SCOPED_TRACE(names.value(0).toStdString());
        ASSERT_EQ(names.size(), list.count);
        EXPECT_EQ(names.first(), QLatin1String(list.first));
        EXPECT_EQ(names.last(), QLatin1String(list.last));
        EXPECT_EQ(QStringList(names).removeDuplicates(), 0);
        if (list.table == nullptr) {
            continue;
        }
        const schema::Table* table = schema::FindTable(QLatin1String(list.table));
        ASSERT_NE(table, nullptr);
        for (const QString& name : names) {
            EXPECT_NE(table->column(name), nullptr) << name.toStdString();
        }
    }
}

TEST(ColumnLists, StockListJoinsBatchesAndProducts) {
    SetColumnLists();
    const QStringList names = columnsOf(CamposEstoq);
    ASSERT_EQ(names.size(), 19);
    EXPECT_EQ(names.first(), "A.DESCRICAO");
    EXPECT_EQ(names.last(), "B.CONTROLADA");
    for (const QString& name : names) {
        const char* table = name.startsWith(QLatin1String("A.")) ? "ESTLOTE" : "COMPONEN";
        EXPECT_NE(schema::FindTable(QLatin1String(table))->column(name.mid(2)), nullptr)
            << name.toStdString();
    }
}

TEST(ColumnLists, AliasedOrderListFollowsTheOrderList) {
    SetColumnLists();
    const QStringList plain = columnsOf(CamposPedidos);
    const QStringList aliased = columnsOf(CamposPedidosA);
    ASSERT_EQ(aliased.size(), plain.size());
    for (qsizetype i = 0; i < plain.size(); ++i) {
        EXPECT_EQ(aliased[i], "A." + plain[i]);
    }
}

}  // namespace
}  // namespace velkoran
