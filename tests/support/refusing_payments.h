#pragma once

#include <QProcess>
#include <QString>

namespace velkoran::testing {

// Makes the payment forms the order screen reads come from a procedure the database answers
// with a site's own error carrying Message, as a trigger or procedure of the pharmacy's would.
// False when isql-fb fails or says anything.
inline bool RefusePaymentForms(const QString& database, const QString& message) {
    const QString script =
        "SET NAMES UTF8;\n"
        "create exception E_PAGAMENTO '" +
        message +
        "';\n"
        "commit;\n"
        "drop table FORMAPAG;\n"
        "commit;\n"
        "set term ^;\n"
        "create procedure PAGAMENTOS returns (FORMAPAGTO varchar(20), "
        "CODFORMA varchar(2),\n"
        "    TOTALIZADORES varchar(3), ADM_CONVENIO varchar(5)) as\n"
        "begin\n"
        "  exception E_PAGAMENTO;\n"
        "  suspend;\n"
        "end^\n"
        "set term ;^\n"
        "create view FORMAPAG (FORMAPAGTO, CODFORMA, TOTALIZADORES, "
        "ADM_CONVENIO) as\n"
        "  select FORMAPAGTO, CODFORMA, TOTALIZADORES, ADM_CONVENIO from "
        "PAGAMENTOS;\n"
        "commit;\n";
    QProcess isql;
    isql.start("isql-fb", {"-user", "sysdba", "-q", database});
    isql.write(script.toUtf8());
    isql.closeWriteChannel();
    return isql.waitForFinished(60000) && isql.readAll().trimmed().isEmpty();
}

}  // namespace velkoran::testing
