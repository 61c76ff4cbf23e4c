/*
 * Checks the column lists the program builds at run time against the schema catalogue. Each test
 * calls the setters before reading any list. The lists are either compared whole with a dataset's
 * declared reading, or split back into names and checked against table columns.
 */
#include "data/schema/column_lists.h"

#include "data/schema/catalog.h"
#include "tests/support/qt_printers.h"

#include <gtest/gtest.h>

namespace velkoran {
namespace {

// Splits on commas and trims each name, so uneven spacing around the commas does not matter. An
// empty list gives one empty name.
QStringList columnsOf(const QString& list) {
    QStringList names = list.split(QLatin1Char(','));
    for (QString& name : names) {
        name = name.trimmed();
    }
    return names;
}

// A list is put into the run-time SQL text of a dataset, so it must select exactly the fields
// that dataset declares, in their order.
TEST(ColumnLists, EachListSelectsTheFieldsOfItsDataset) {
    SetFormulaColumnLists();
    SetColumnLists();
    struct Case {
        const QString* list;
        const char* module;
        const char* dataSet;
    };
    const Case cases[] = {
        {&CamposMovest, "TDM", "SQLDS_Movest"},     {&CamposConvenio, "TDM4", "SQLDS_Convenio"},
        {&CamposComponen, "TDM", "SQLDS_Componen"}, {&CamposClientes, "TDM", "SQLDS_Clientes"},
        {&CamposMedicos, "TDM", "SQLDS_Medicos"},   {&CamposContasPR, "TDM", "SQLDS_ContasPR"},
        {&CamposItens, "TDM2", "SQLDS_Itens"},      {&CamposEntregar, "TDM2", "SQLDS_Entregar"},
        {&CamposPedidos, "TDM2", "SQLDS_Pedidos"},  {&CamposCompForm, "TDM", "SQLDS_CompForm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dataSet);
        // The lists are compared as whole strings, so spacing and column order must match the
        // dataset's declared reading exactly.
        EXPECT_EQ(*c.list, schema::ColumnList(schema::ReadingOf(c.module, c.dataSet)));
    }
}

// The lists no dataset declares as they are: the purchases (a table this program does not
// read) and the formulas, whose designed text spaces its commas unevenly.
TEST(ColumnLists, ListsOfOtherTablesHaveTheirColumns) {
    SetFormulaColumnLists();
    SetColumnLists();
    struct Case {
        const QString* list;
        int count;
        const char* first;
        const char* last;
    };
    const Case cases[] = {
        {&CamposCompras, 27, "ESTACAO", "OBSERVACAO"},
        {&CamposFormulas, 16, "CODIGOFORM", "ROTULO"},
    };
    for (const Case& c : cases) {
        const QStringList names = columnsOf(*c.list);
        SCOPED_TRACE(c.first);
        ASSERT_EQ(names.size(), c.count);
        EXPECT_EQ(names.first(), QLatin1String(c.first));
        EXPECT_EQ(names.last(), QLatin1String(c.last));
    }
    // Beyond the count and the two ends, every formula name must be a column of the FORMULAS
    // table.
    const schema::Table* formulas = schema::FindTable(QStringLiteral("FORMULAS"));
    for (const QString& name : columnsOf(CamposFormulas)) {
        EXPECT_NE(formulas->column(name), nullptr) << name.toStdString();
    }
}

TEST(ColumnLists, StockListJoinsBatchesAndProducts) {
    SetColumnLists();
    const QStringList names = columnsOf(CamposEstoq);
    ASSERT_EQ(names.size(), 19);
    EXPECT_EQ(names.first(), "A.DESCRICAO");
    EXPECT_EQ(names.last(), "B.CONTROLADA");
    for (const QString& name : names) {
        // The two-character alias prefix picks the table: 'A.' means ESTLOTE, anything else
        // COMPONEN. mid(2) strips the prefix before the lookup.
        const char* table = name.startsWith(QLatin1String("A.")) ? "ESTLOTE" : "COMPONEN";
        EXPECT_NE(schema::FindTable(QLatin1String(table))->column(name.mid(2)), nullptr)
            << name.toStdString();
    }
}

TEST(ColumnLists, AliasedOrderListFollowsTheOrderList) {
    SetColumnLists();
    const QStringList plain = columnsOf(CamposPedidos);
    const QStringList aliased = columnsOf(CamposPedidosA);
    // The two lists must have the same length, and each aliased name must be the plain name at the
    // same position with 'A.' in front.
    ASSERT_EQ(aliased.size(), plain.size());
    for (qsizetype i = 0; i < plain.size(); ++i) {
        EXPECT_EQ(aliased[i], "A." + plain[i]);
    }
}

}  // namespace
}  // namespace velkoran
