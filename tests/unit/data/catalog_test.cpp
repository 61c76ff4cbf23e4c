/*
 * Checks the schema catalog against what the program reads: the column lists each module's
 * datasets select, the tables and procedures each reading names, which tables each database holds,
 * column types and widths per server, and the designed SQL texts and key fields. Most tests drive
 * a table of cases through lookups such as ReadingOf, FindTable and FieldsOf, with SCOPED_TRACE
 * naming the case so a failure points at one dataset or column. ReadingOf throws std::logic_error
 * for an unknown dataset, and ServerColumn does the same for an unknown column.
 */
#include "data/schema/catalog.h"

#include <gtest/gtest.h>

#include <set>

using namespace velkoran::schema;

namespace {

// Turns the catalog's C-string lists into a QStringList so they compare with QStringList literals.
QStringList Names(const std::vector<const char*>& names) {
    QStringList list;
    for (const char* name : names)
        list << QLatin1String(name);
    return list;
}

const Column& ServerColumn(const char* table, const char* column, Database database) {
    // Static so the returned reference outlives the call; each call overwrites it, so a reference
    // from an earlier call must not be used after the next one.
    static std::vector<Column> columns;
    // Every case names a table the catalog holds, since FindTable's result is dereferenced as is.
    columns = ColumnsIn(*FindTable(QLatin1String(table)), database);
    for (const Column& c : columns) {
        // Names are compared as Latin-1 text with exact case.
        if (QLatin1String(c.name) == QLatin1String(column))
            return c;
    }
    // Reaching here means the database's columns lack the name; the exception fails the calling
    // test.
    throw std::logic_error(std::string("no column ") + column);
}

}  // namespace

// The run-time SQL texts put these lists between "select" and "from" and store the rows in
// the module's datasets: a list and the dataset's fields must name the same columns in order.
TEST(Catalog, DatasetFieldsMatchTheColumnListsTheProgramSelects) {
    struct Case {
        const char* module;
        const char* dataSet;
        const char* list;
    };
    // Each list is written exactly as ColumnList produces it, names joined by a comma and a space,
    // so order and spelling both count.
    const Case cases[] = {
        {"TDM", "SQLDS_Movest",
         "CODMOVEST, ESTACAO, NPEDIDO, CODCOMPRA, CODPERDA, CODIGOCQ, NFORMULA, NITEM, CODPROD, "
         "NNOTAFISCAL, FORNECEDOR, LOTE, DATA, DESCRICAO, QUANTIDADE, UNIDADE, USADOESTPREV, "
         "USADOESTCOR, LABORATORIO, CONTROLADA, VALIDADE"},
        {"TDM4", "SQLDS_Convenio",
         "CODIGOCONVENIO, CONVENIO, TIPO, ENDERECO, BAIRRO, CIDADE, ESTADO, CEP, TELEFONE, "
         "CONTATO, DESCONTO, DATAINIPER, VENCIMENTO, VALORAPAGAR, ROTA, CONTROLE, REFERENCIA, "
         "OBSERVACAO, E_MAIL, ACRESCPERC, ENTRA_COMISSAO"},
        {"TDM", "SQLDS_Componen",
         "CODIGO, COMPONENTE, GRUPO, FAMILIA, UNID, CONTROLADA, CUSTOUNITUS, CUSTOUNITR, "
         "MULTIPLICADOR, DIVISORUNID, PRECOUS, PRECOR, QDEESTOQUE, ESTOQUECRITICO, ESTOQUEMAXIMO, "
         "TRIBUTACAO, ICMS, FABRICANTE, FORNECEDOR, LOTE, FATORCORRECAO, DENSIDADE, USAEXCIPIENTE, "
         "DOSAGEMMIN, DOSAGEMMAX, DOSEMINPERC, DOSEMAXPERC, FICHATECNICA, EXCIPIENTE, VALIDADE, "
         "DCB, LISTA, USOCONTINUO, VALIDADEPRODMANIP, FATORDILUICAO, CORCAPSULA, COMISSAO, MEQ, "
         "GRUPOF, TEMPOMANIP, BC, UNID_VENDA, CUSTOFIXO, USAR_FORMPRECO, GRUPOS, TIPORECEITA, "
         "REGMSMEDICAM, EXCIPIENTE2, EXCIPIENTE3, EXCIPIENTE4, EXCIPIENTE5, CLASSE, DESCONTO, "
         "CONDARMAZENA, ALIQIPI, ALIQISS, BASEICMS, SUBSTRIB, LUCROST, ICMSECF, CST, "
         "NOMECIENTIFICO, GRUPOPRECO"},
        {"TDM", "SQLDS_Clientes",
         "ESTACAO, CODIGO, NOME, ENDERECO, COMPLEMENTO, CIDADE, ESTADO, CEP, FONE, CPF, "
         "QDEFORMULAS, VALORTOTAL, STATUS, DATAULTIMALTERACAO, CONVENIO, ROTA, CATEGORIA, "
         "DESCONTOPADRAO, IDENTIDADE, CONTATO, DATAANIVERSARIO, SEXO, REFERENCIA, DATAPROXCONTATO, "
         "OBS, PROFISSIONAL, E_MAIL, ATENDENTE, VENDEDOR, INFOR_MED, TIPODOCUMENTO, "
         "ORGAOEXPEDIDOR, UFEMISSAODOCUMENTO, TIPO, LIMITECREDITO, CREDITOUTILIZADO"},
        {"TDM", "SQLDS_Medicos",
         "CRM, ESPECIALIDADE, NOME, ENDERECO, COMPLEMENTO, CEP, CIDADE, ESTADO, TELEFONES, "
         "QDEFORMULAS, VALORTOTAL, COMISSPERC, COMISSAO, DATAANIVERSARIO, OBSERVACAO, E_MAIL, "
         "NOME_SECRETARIA, ANIV_SECRETARIA, ATENDENTE, REPRESENTANTE, CONSELHOPROFISSIONAL, "
         "UFCONSELHO"},
        {"TDM", "SQLDS_ContasPR",
         "CODIGOCPR, ESTACAO, NATUREZA, DESCRICAO, VALORTOTAL, DATA, CONDPAGTO, NPEDIDO, "
         "CODIGOPEDIDO, CODIGOCOMPRA, NOTAFISCAL, ESTACAOCLIFOR, CODIGOCLIFOR, NOMECLIFOR, "
         "FONECLIFOR, ENDERECOCLIFOR, CEPBAICIDESTCLIFOR, CNPJCLIFOR, FABRICANTE, FAMILIA, "
         "GRUPDESP, CCUSTO, DATAREGISTRO, HORAREGISTRO, OBSERVACAO"},
        {"TDM2", "SQLDS_Itens",
         "ESTACAO, NPEDIDO, CODPROD, GRUPO, DESCRICAO, UNIDADE, CUSTOUNITR, VALUNIT, QDE, VALTOT, "
         "DESCPERC, DESCDIN, VALFINAL, LOJA, USADO, IMPORTADO, ORDEM, DATAPROXPED, QUANTIDADEDIAS, "
         "CUSTOT, CONTROLADA, NUMERONOTIFICACAO, DATAPRESCRICAO, USO, NUMLOTEMEDICAM, FABRICANTE, "
         "NSOLICITACAOFP, PRECO_DESC, DESCMAX, DESCPRO, LABORATORIO, NUMDAV"},
        {"TDM2", "SQLDS_Entregar",
         "ESTACAO, PEDIDO, SEDEX_DOMICILIO, NOME, ENDERECO, COMPLEMENTO, CIDADE, ESTADO, CEP, "
         "TAXA, DATA, HORA, FONE, REFERENCIA, ROTA, IMPORTADO"},
        {"TDM2", "SQLDS_Pedidos",
         "ESTACAO, NPEDIDO, NOME, ENDER1, ENDER2, FONE, MEDICO, ESTACAOCLIENTE, CODIGOCLIENTE, "
         "DATAPEDIDO, HORAPEDIDO, RECEBIDOPOR, ENTREGUEPOR, DATAENTREGA, HORAENTREGA, TIPOPEDIDO, "
         "QDEFORMULAS, PRECOFINAL, PRECOTOTAL, USASUBSTCONTR, CUPOMFISCAL, JANOLIVRO, CRM, OBS1, "
         "OBS2, VETF, CONVENIO, DESCPERC, DESCONTO, SINAL, VALORRESTANTE, VENCIMENTO, PAGO, "
         "DATAPAGAMENTO, PRONTO, ENTREGUE, IMPORTADO, REFERENCIA, EMPRESA, MATRICULA, "
         "FORMAPAGAMENTO, CODENTREGA, SITENTREGA, CUSTO, VENDEDOR, CAIXA, CAIXAQ, LABORATORIO, "
         "ACRESCPERC, NPED, NCF, DATA_CONF_ENTREGA, TIPODOCUMENTO, NUMDOCUMENTO, ORGAOEXPEDIDOR, "
         "UFEMISSAODOCUMENTO, CONSELHOPROFISSIONAL, UFCONSELHO, PACIENTE, FONEPACIENTE, CCF, "
         "CODLIVRO"},
        {"TDM", "SQLDS_CompForm",
         "CODIGOCF, CODIGOFORM, CODIGOCOMP, QDE, UNID, GRUPO, ORDEM, PRECO, COMPONENTE"},
        {"TDM", "SQLDS_EstLote",
         "DESCRICAO, LOTE, FORNECEDOR, CODIGO, SALDOPREVISTO, SALDOCORRENTE, UNIDADE, CODIGOEAN, "
         "FABRICANTE, VALIDADE, SITUACAO, DENSIDADE, FATORCORRECAO, LABORATORIO, CONTROLADA, "
         "PRECOCUSTO, PRECOVENDA, ESTOQUECUSTO, ESTOQUEVENDA"},
        {"TDM", "SQLDS_Parcelas",
         "CODIGOPARC, CODIGOCPR, ESTACAO, NPEDIDO, NUMPARCELA, VALORPARCELA, DATAVENCIM, "
         "VALORPAGO, DATAPAGTO, COBRANCABANC, CODIGOCTA, NUMDOCUMENTO, DATAEMISSAODOC, MEIO, QAUT, "
         "NATUREZA"},
        {"TDM", "SQLDS_Estacoes",
         "ESTACAO, DATBASNAM, TIPO, ATCAIXA, ESVAZIAR, EMUSO, CAMINHOREQUISICAO, CAMINHOOM, "
         "CAMINHOECF, CAMINHOSEQUENCIAL1, CAMINHO2, ROTULO1, ROTULO2, ROTULO3, ROTULO4, ROTULO5, "
         "ROTULO6, USUARIO"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.module) + "." + c.dataSet);
        // The whole list compares as one string, so one column moved, added or dropped fails the
        // case.
        EXPECT_EQ(ColumnList(ReadingOf(c.module, c.dataSet)), QLatin1String(c.list));
    }
}

// For each reading, the table or procedure it names must exist in the database the reading uses.
TEST(Catalog, EveryReadingNamesColumnsOfItsTableInOneOfItsDatabases) {
    // Covers every reading the catalog holds, not a sample.
    for (const Reading& reading : Readings()) {
        SCOPED_TRACE(std::string(reading.module) + "." + reading.dataSet);
        const Table* table = FindTable(QLatin1String(reading.table));
        const Procedure* procedure = FindProcedure(QLatin1String(reading.table));
        // ASSERT ends the test here, since the checks below dereference one of the two pointers.
        ASSERT_TRUE(table || procedure);
        if (table) {
            EXPECT_TRUE(table->isIn(reading.database));
            // Every name in the reading's only, lacks and differs lists and in the table key must
            // be a column of that table.
            for (const auto* names : {&reading.only, &reading.lacks})
                for (const char* name : *names)
                    EXPECT_NE(table->column(QLatin1String(name)), nullptr) << name;
            for (const Column& column : reading.differs)
                EXPECT_NE(table->column(QLatin1String(column.name)), nullptr) << column.name;
            for (const char* name : table->key)
                EXPECT_NE(table->column(QLatin1String(name)), nullptr) << name;
        } else {
            // A procedure belongs to one database, which must be the reading's.
            EXPECT_EQ(procedure->database, reading.database);
        }
    }
}

TEST(Catalog, EachDatabaseHoldsItsTables) {
    struct Case {
        Database database;
        std::set<QString> tables;
    };
    // The sets are exact: a table added to or removed from a database fails the case. A table may
    // sit in several databases, as PEDIDOS is in kInterface and kBackup.
    const Case cases[] = {
        {kInterface,
         {"PEDIDOS", "NUMPEDIDOS", "COMPEDID", "ENTREGAR", "ITENS", "ESTLOTE", "CONFIG", "FORMULAS",
          "COMPFORM", "CORES", "PADRAO"}},
        {kBackup, {"PEDIDOS", "PEDIFORM", "COMPEDID", "ENTREGAR", "ITENS"}},
        {kLocal, {"CONFIG", "CABDAV", "ITENSDAV", "RELACAODAV", "CLIENTESDAV"}},
        {kTutorial, {"TUTORIAL"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(DatabaseName(c.database).toStdString());
        std::set<QString> found;
        // A table counts for every database its isIn accepts.
        for (const Table& table : Tables()) {
            if (table.isIn(c.database))
                found.insert(QLatin1String(table.name));
        }
        EXPECT_EQ(found, c.tables);
    }
    // Lookup also finds the lowercase name; DADOSGER is checked in kCentral, which has no case in
    // the table above.
    EXPECT_NE(FindTable("dadosger"), nullptr);
    EXPECT_TRUE(FindTable("DADOSGER")->isIn(kCentral));
}

// A column is as wide on a server as the widest dataset of that database reads it: the work
// area keeps 10 characters of the laboratory and eight decimals of item values.
TEST(Catalog, ServerColumnsFollowTheReadingsOfTheirDatabase) {
    struct Case {
        const char* table;
        const char* column;
        Database database;
        ColumnType type;
        int size;
        int scale;
    };
    // Widths differ per database: PEDIDOS.LABORATORIO is 10 characters in kInterface but 20 in
    // kCentral and kBackup, and ITENS.QDE keeps scale 8 in kInterface against 2 in kCentral.
    // Double and Timestamp columns carry size and scale 0.
    const Case cases[] = {
        {"PEDIDOS", "LABORATORIO", kInterface, ColumnType::Text, 10, 0},
        {"PEDIDOS", "LABORATORIO", kCentral, ColumnType::Text, 20, 0},
        {"PEDIDOS", "LABORATORIO", kBackup, ColumnType::Text, 20, 0},
        {"PEDIFORM", "LABORATORIO", kBackup, ColumnType::Text, 15, 0},
        {"ITENS", "QDE", kInterface, ColumnType::Decimal, 15, 8},
        {"ITENS", "QDE", kCentral, ColumnType::Decimal, 15, 2},
        {"COMPEDID", "QDEDIG", kCentral, ColumnType::Decimal, 18, 8},
        {"COMPEDID", "VALOR", kBackup, ColumnType::Decimal, 15, 2},
        {"COMPEDID", "VALOR", kInterface, ColumnType::Decimal, 18, 8},
        {"COMPFORM", "QDE", kCentral, ColumnType::Double, 0, 0},
        {"COMPFORM", "QDE", kInterface, ColumnType::Decimal, 15, 6},
        {"COMPFORM", "DATAHORA", kCentral, ColumnType::Timestamp, 0, 0},
        {"ESTLOTE", "SALDOCORRENTE", kCentral, ColumnType::Decimal, 18, 8},
        {"ESTLOTE", "SALDOCORRENTE", kInterface, ColumnType::Decimal, 15, 8},
        {"ESTLOTE", "PRECOVENDA", kInterface, ColumnType::Decimal, 15, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + "." + c.column + " in " +
                     DatabaseName(c.database).toStdString());
        // The reference is read before the next ServerColumn call overwrites its storage.
        const Column& column = ServerColumn(c.table, c.column, c.database);
        EXPECT_EQ(column.type, c.type);
        EXPECT_EQ(column.size, c.size);
        EXPECT_EQ(column.scale, c.scale);
    }
}

// Checks the start and end of each reading's designed SQL text and the fields marked as its key.
TEST(Catalog, DesignedTextsAndProviderKeys) {
    struct Case {
        const char* module;
        const char* dataSet;
        const char* textStart;
        const char* textEnd;
        QStringList key;
    };
    // An empty textEnd matches any text, so for SQLDS_Similar and sqlSIGN only the start is
    // checked.
    const Case cases[] = {
        {"TDM2",
         "SQLDS_Pedidos",
         "select First 1 ESTACAO, NPEDIDO, NOME,",
         ", CODLIVRO from PEDIDOS",
         {"ESTACAO", "NPEDIDO"}},
        {"TDM",
         "SQLDS_Estoq",
         "select A.DESCRICAO, A.LOTE, A.FORNECEDOR, A.CODIGO, A.SALDOCORRENTE,",
         " from ESTLOTE A order by A.DESCRICAO, A.VALIDADE",
         {"A.LOTE", "A.FORNECEDOR", "A.CODIGO", "A.LABORATORIO"}},
        {"TDM2",
         "SQLDS_Itens2",
         "select ESTACAO, NPEDIDO, CODPROD,",
         ", NUMDAV from ITENS order by ESTACAO, NPEDIDO",
         {"ESTACAO", "NPEDIDO", "CODPROD"}},
        {"TDM2",
         "SQLDS_EstLote2",
         "select DESCRICAO, LOTE,",
         ", CONTROLADA from ESTLOTE order by DESCRICAO, VALIDADE",
         {}},
        {"TDM", "SQLDS_Similar", "select COMPONENTE, CODIGO from COMPONEN", "", {"CODIGO"}},
        {"TDM5", "SQLDS_DadosGer", "select CODIGOLIVRO, ", " from DADOSGER", {}},
        {"TDM3", "sqlSIGN", "select * from SIGN(0)", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.module) + "." + c.dataSet);
        const Reading& reading = ReadingOf(c.module, c.dataSet);
        const QString text = DesignedText(reading);
        EXPECT_TRUE(text.startsWith(QLatin1String(c.textStart))) << text.toStdString();
        EXPECT_TRUE(text.endsWith(QLatin1String(c.textEnd))) << text.toStdString();
        QStringList key;
        // Readings in the AliasA style select through alias A, so their key names are compared
        // with the "A." prefix, as in SQLDS_Estoq.
        const QString prefix = reading.style == SelectStyle::AliasA ? "A." : "";
        // The key is the fields marked inKey, in field order; a reading with none, such as
        // SQLDS_EstLote2, gives an empty list.
        for (const Field& field : FieldsOf(reading)) {
            if (field.inKey)
                key << prefix + QLatin1String(field.column.name);
        }
        EXPECT_EQ(key, c.key);
    }
}

TEST(Catalog, ReadingsKeepTheirOwnWidthsAndRequiredFlags) {
    // SQLDS_EstLote2 must have exactly 15 fields; the assertion stops the test before lote[1] is
    // indexed on a shorter vector.
    const std::vector<Field> lote = FieldsOf(ReadingOf("TDM2", "SQLDS_EstLote2"));
    ASSERT_EQ(lote.size(), 15u);
    EXPECT_STREQ(lote[1].column.name, "LOTE");
    EXPECT_TRUE(lote[1].column.required);
    // Field 0 here is 70 wide and optional while the first field of SQLDS_EstLote is required:
    // widths and required flags belong to each reading, not to the table.
    EXPECT_EQ(lote[0].column.size, 70);
    EXPECT_FALSE(lote[0].column.required);
    EXPECT_TRUE(FieldsOf(ReadingOf("TDM", "SQLDS_EstLote"))[0].column.required);

    // The formula components are read without the change time the table also keeps.
    EXPECT_FALSE(ColumnList(ReadingOf("TDM2", "SQLDS_CompForm")).contains("DATAHORA"));
    // The COMPEDID key is these four columns in this order.
    EXPECT_EQ(Names(FindTable("COMPEDID")->key),
              QStringList({"ESTACAO", "NPEDIDO", "NFORMULA", "COMPONENTE"}));
    EXPECT_EQ(FieldsOf(ReadingOf("TDM", "SQLDS_Compedid")).size(), 37u);
    // An unknown dataset is a logic error, not an empty reading.
    EXPECT_THROW(ReadingOf("TDM", "SQLDS_Nothing"), std::logic_error);
}
