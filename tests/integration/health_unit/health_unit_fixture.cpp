/*
 * Sets up the health-unit dialog for each test: seed rows for the central and interface databases,
 * the modules opened over them, and a TForm3 created last. The constructor prepares the
 * application, links the client register program and fixes the number format. SetUp seeds and
 * opens the data, and the helpers read the order row or the stored items and move or list the
 * client dataset. The destructor frees the form before putting back the default format settings.
 */
#include "tests/integration/health_unit/health_unit_fixture.h"

#include "framework/sql_connection.h"
#include "platform/format_settings.h"

#include <QFile>

#include "tests/support/widget_application.h"

namespace velkoran::testing {

namespace {

using namespace schema;

// A CLIENTES row of station "01" in the central database; type 5 is the health-unit type, and an
// empty agreement leaves the client without one.
SeedRow Unit(int code, const char* name, const char* phone, QVariant agreement = {}, int type = 5) {
    return {"CLIENTES",
            kCentral,
            {{"ESTACAO", "01"},
             {"CODIGO", code},
             {"TIPO", type},
             {"NOME", name},
             {"FONE", phone},
             {"CONVENIO", agreement}}};
}

// An item of order 5 of station 01 with quantity 1, so the unit price, total and final value all
// equal total and no discount is given; DESCMAX is the item's largest discount percentage. For
// example, Item("A1", ..., 1, 20, 10) is worth 20, with at most 10%.
SeedRow Item(const char* product, const char* description, int order, double total,
             double maximum) {
    return {"ITENS",
            kInterface,
            {{"ESTACAO", "01"},
             {"NPEDIDO", 5},
             {"CODPROD", product},
             {"NUMLOTEMEDICAM", "L1"},
             {"DESCRICAO", description},
             {"QDE", 1},
             {"VALUNIT", total},
             {"VALTOT", total},
             {"VALFINAL", total},
             {"DESCPERC", 0},
             {"DESCMAX", maximum},
             {"ORDEM", order}}};
}

// The code serves as both CODIGO and COMPONENTE, and FAMILIA is the class an agreement's DESCPCLA
// row is matched against.
SeedRow Product(const char* code, const char* family) {
    return {"COMPONEN", kCentral, {{"CODIGO", code}, {"COMPONENTE", code}, {"FAMILIA", family}}};
}

}  // namespace

HealthUnitTest::HealthUnitTest() {
    // The application is created before any widget, the form made in SetUp included.
    WidgetApplication();
    // The site's client register, which the dialog starts from the program folder.
    QFile::link(ARGV_RECORDER, ProgramPath("CADCLIEN.EXE"));
    // Fixed separators keep the number texts the tests compare the same on any machine; the
    // destructor restores the defaults.
    processFormatSettings().decimalSeparator = '.';
    processFormatSettings().thousandSeparator = ',';
}

HealthUnitTest::~HealthUnitTest() {
    // The form is freed here, before the base fixture's destructor runs.
    form_.reset();
    processFormatSettings() = FormatSettings();
}

void HealthUnitTest::SetUp() {
    // The first unit carries a full address and document fields so that copy tests can check them;
    // its complement and city are long enough to be cut.
    SeedRow posto = Unit(1, "POSTO VILA NOVA", "5555-0101", "PREFEITURA");
    posto.values.insert(posto.values.end(), {{"ENDERECO", "RUA DAS FLORES, 10"},
                                             {"CEP", "12345-000"},
                                             {"COMPLEMENTO", "SALA 2 DO BLOCO B, FUNDOS"},
                                             {"CIDADE", "SAO JOSE DOS CAMPOS DO NORTE"},
                                             {"ESTADO", "SP"},
                                             {"VENDEDOR", "ANA"},
                                             {"IDENTIDADE", "2233445"},
                                             {"TIPODOCUMENTO", "CNES"},
                                             {"ORGAOEXPEDIDOR", "SMS"},
                                             {"UFEMISSAODOCUMENTO", "SP"},
                                             {"LIMITECREDITO", 500},
                                             {"CREDITOUTILIZADO", 120.5},
                                             {"CPF", "11222333000181"}});
    // This seeds seven clients, which the cancellation test counts. The agreement SUMIDO has no
    // CONVENIO row, so it is not found. The private agreement's class discount of 150 is above
    // 100. B2 is the only product outside the ANALGESICO class.
    CreateModules({
        posto,
        Unit(2, "POSTO VILA NOVA II", "5555-0202"),
        Unit(3, "UBS CENTRO", "5555-0301", "PREFEITURA"),
        Unit(4, "UBS CENTRO", "5555-0302"),
        Unit(5, "UBS PARTICULAR", "6666-0001", "PARTICULAR"),
        Unit(6, "UBS SEM CONVENIO", "6666-0002", "SUMIDO"),
        Unit(7, "POSTO VILA REAL", "5555-0707", {}, 1),
        {"CONVENIO",
         kCentral,
         {{"CODIGOCONVENIO", 1}, {"CONVENIO", "PREFEITURA"}, {"TIPO", "Empresa"}}},
        {"CONVENIO",
         kCentral,
         {{"CODIGOCONVENIO", 2}, {"CONVENIO", "PARTICULAR"}, {"TIPO", "Particular"}}},
        {"DESCPCLA",
         kCentral,
         {{"CONVENIO", "PREFEITURA"},
          {"CLASSE", "ANALGESICO"},
          {"DESCONTO", 15},
          {"CODCLASSE", 1},
          {"CODCONVENIO", 1}}},
        {"DESCPCLA",
         kCentral,
         {{"CONVENIO", "PARTICULAR"},
          {"CLASSE", "ANALGESICO"},
          {"DESCONTO", 150},
          {"CODCLASSE", 1},
          {"CODCONVENIO", 2}}},
        Product("A1", "ANALGESICO"),
        Product("B2", "ANTIBIOTICO"),
        Product("C3", "ANALGESICO"),
        {"PEDIDOS",
         kInterface,
         {{"ESTACAO", "01"},
          {"NPEDIDO", 5},
          {"TIPOPEDIDO", "Pedido"},
          {"VETF", "1 "},
          {"RECEBIDOPOR", "MARIA"},
          {"VENDEDOR", "MARIA"},
          {"PACIENTE", "JOSE DA SILVA"},
          {"FONEPACIENTE", "9999-0000"},
          {"TIPODOCUMENTO", "RG"},
          {"FORMAPAGAMENTO", "Dinheiro"},
          {"DATAPAGAMENTO", QDate(2026, 6, 10)}}},
        Item("A1", "DIPIRONA 500MG", 1, 20, 10),
        Item("B2", "AMOXICILINA", 2, 30, 50),
        Item("C3", "PARACETAMOL", 3, 40, 50),
    });
    // The order is opened before the form is made, so the form is built over an open order.
    OpenWorkAreaOrders();
    form_ = std::make_unique<TForm3>();
}

QString HealthUnitTest::Order(const char* column) const {
    return dm2_->PEDIDOS.FieldByName(QLatin1String(column)).AsString();
}

void HealthUnitTest::SetOrderName(const QString& name, const QString& phone) {
    TClientDataSet& order = dm2_->PEDIDOS;
    // The values are posted, so the dialog starts with the order out of edit and the new name
    // already held by the dataset.
    order.Edit();
    order.FieldByName("NOME").SetAsString(name);
    order.FieldByName("FONE").SetAsString(phone);
    order.Post();
}

double HealthUnitTest::StoredItem(const char* column, const QString& product) {
    // A connection of its own reads what was applied to the interface database rather than what
    // the dataset caches.
    TSQLConnection connection;
    connection.Params =
        TSQLConnection::InterbaseParams(":C:\\velkoran\\interfac\\velkoran.bd", "win1252");
    TSQLQuery query(&connection);
    query.SetSQL(QStringLiteral("select ") + column +
                 " from ITENS where ESTACAO = '01' and NPEDIDO = 5 and CODPROD = :CODPROD");
    query.Params.SetValue("CODPROD", product);
    query.Open();
    // The value is read before the query and the connection close.
    const double value = query.Fields(0).AsFloat();
    query.Close();
    connection.Close();
    return value;
}

void HealthUnitTest::GoToUnit(const QString& phone) {
    // An ASSERT inside a void helper returns only from this helper, so a missing telephone fails
    // the test without stopping its caller.
    ASSERT_TRUE(dm_->CLIENTES.Locate("FONE", {phone}));
}

QStringList HealthUnitTest::ListedNames() const {
    QStringList names;
    TClientDataSet& list = dm_->CLIENTES;
    // An inactive list gives no names instead of opening it.
    if (!list.Active())
        return names;
    // The bookmark returns the list to the row the test left it on; each entry reads as
    // "NAME/PHONE".
    const TBookmark here = list.GetBookmark();
    for (list.First(); !list.Eof(); list.Next())
        names << list.FieldByName("NOME").AsString() + "/" + list.FieldByName("FONE").AsString();
    list.GotoBookmark(here);
    return names;
}

}  // namespace velkoran::testing
