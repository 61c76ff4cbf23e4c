/*
 * Checks that TParams turns each named parameter into a '?' placeholder and appends its value in
 * order of appearance. Names match regardless of case, so :NOME finds the value set as "nome".
 * Text inside single or double quotes is left alone, and a name with no value throws
 * EDatabaseError.
 */
#include "framework/params.h"

#include <gtest/gtest.h>

#include "framework/db_errors.h"
#include "tests/support/qt_printers.h"

namespace velkoran {
namespace {

TEST(Params, NamesBecomePositionalOutsideQuotes) {
    TParams params;
    params.SetValue("NPEDIDO", 7);
    params.SetValue("nome", "D'ÁVILA");
    struct Case {
        QString sql;
        QString positional;
        std::vector<QVariant> values;
    };
    // A name used twice yields its value twice; the ':' in 'hh:nn' and in the quoted identifier is
    // not a parameter, so those add no value.
    const Case cases[] = {
        {"SELECT * FROM PEDIDOS WHERE NPEDIDO = :NPEDIDO",
         "SELECT * FROM PEDIDOS WHERE NPEDIDO = ?",
         {7}},
        {"UPDATE C SET NOME = :NOME WHERE N = :npedido AND T = 'hh:nn'",
         "UPDATE C SET NOME = ? WHERE N = ? AND T = 'hh:nn'",
         {"D'ÁVILA", 7}},
        {"SELECT \":NPEDIDO\" FROM RDB$DATABASE", "SELECT \":NPEDIDO\" FROM RDB$DATABASE", {}},
        {"SELECT 1 FROM T WHERE A = :NPEDIDO OR B = :NPEDIDO",
         "SELECT 1 FROM T WHERE A = ? OR B = ?",
         {7, 7}},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.sql.toStdString());
        std::vector<QVariant> values;
        EXPECT_EQ(params.ToPositional(item.sql, values), item.positional);
        EXPECT_EQ(values, item.values);
    }
    std::vector<QVariant> values;
    // ID was never set on params, so the conversion must throw rather than leave a placeholder
    // unbound.
    EXPECT_THROW(params.ToPositional("DELETE FROM T WHERE ID = :ID", values), EDatabaseError);
}

}  // namespace
}  // namespace velkoran
