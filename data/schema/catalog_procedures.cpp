#include "data/schema/catalog.h"

namespace velkoran::schema {

// SIGN is opened and closed at every connection of the local database; it hands back its
// argument, which is all the program reads of it.
const std::vector<Procedure>& Procedures() {
    static const std::vector<Procedure> procedures = {
        {"SIGN",
         kLocal,
         {{"RETORNO", ColumnType::SmallInt}},
         "CREATE PROCEDURE SIGN (ARGUMENTO SMALLINT)\n"
         "RETURNS (RETORNO SMALLINT)\n"
         "AS\n"
         "BEGIN\n"
         "  RETORNO = ARGUMENTO;\n"
         "  SUSPEND;\n"
         "END"},
    };
    return procedures;
}

}  // namespace velkoran::schema
