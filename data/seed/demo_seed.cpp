/*
 * Builds the demonstration rows that fill new databases, as a list of SeedRow values that each
 * name a table, the databases it goes to and its column values. DemoRows calls the Add helpers in
 * a fixed order: the company record, the users and stations, the sales tables, the stock, the
 * clients and professionals, one closed order, a formula and finally the one-row settings, so rows
 * that refer to others come after them. Every date is counted from the today argument, so the same
 * seed stays current on any day. User names and passwords go through the caller's scrambler, and
 * AccessGranting builds the access text of the users allowed the module.
 */
#include "data/seed/demo_seed.h"

#include <QDateTime>
#include <QTime>

namespace velkoran::schema {

namespace {

// The laboratory name put on every batch, on the closed order and on its item.
constexpr const char* kStockRoom = "Almoxarifado";
// One supplier stands as both supplier and manufacturer of all the stock.
constexpr const char* kSupplier = "DISTRIBUIDORA SAUDE LTDA";
constexpr const char* kCompanyCnpj = "11222333000181";

// A ready-made product. price is its sale price, and the seed takes half of it as its cost.
struct Product {
    const char* code;
    const char* name;
    const char* unit;
    double price;
};

// Ready-made products. The FAO components are named as the formula stores them, so the import
// finds each one under its completed name with the default potencies.
const Product kProducts[] = {
    {"7891000000011", "DIPIRONA SODICA 500MG CX 10 COMP", "CX", 4.50},
    {"7891000000028", "AMOXICILINA 500MG CX 21 CAPS", "CX", 18.90},
    {"7891000000035", "PARACETAMOL 750MG CX 20 COMP", "CX", 6.20},
    {"7891000000042", "LOSARTANA POTASSICA 50MG CX 30 COMP", "CX", 9.80},
    {"FAO0000000001", "Phosphorus 36lm", "FR", 12.00},
    {"FAO0000000002", "Calcarea carbonica 36lm", "FR", 12.00},
    {"FAO0000000003", "Silicea 3lm", "FR", 11.00},
    {"FAO0000000004", "Sulphur 3lm", "FR", 11.00},
};

// A product's batch. balance fills both the expected and the current balance and sets the stock's
// value at cost and at sale price.
struct Batch {
    const char* product;
    const char* lot;
    int daysValid;  // validity counted from today; 0 or less is expired
    double balance;
};

// Amoxicilina's earliest batch holds 4 boxes, so an order of more splits over two batches;
// Paracetamol's earliest batch expired ten days ago and is marked so when an item passes it.
const Batch kBatches[] = {
    {"7891000000011", "DIP2401", 300, 200}, {"7891000000028", "AMX2401", 60, 4},
    {"7891000000028", "AMX2402", 400, 100}, {"7891000000035", "PCT2312", -10, 50},
    {"7891000000035", "PCT2405", 200, 80},  {"7891000000042", "LOS2403", 365, 60},
    {"FAO0000000001", "HOM2401", 500, 50},  {"FAO0000000002", "HOM2402", 500, 50},
    {"FAO0000000003", "HOM2403", 500, 50},  {"FAO0000000004", "HOM2404", 500, 50},
};

// Looks a product up by its exact code. A code that is not in kProducts is a mistake in the tables
// of this file and throws logic_error.
const Product& ProductCoded(const char* code) {
    for (const Product& product : kProducts) {
        if (QLatin1String(product.code) == QLatin1String(code))
            return product;
    }
    throw std::logic_error(code);
}

void AddCompany(std::vector<SeedRow>& rows, const QDate& today) {
    // The company record's financial year is today's year.
    rows.push_back({"DADOSGER",
                    kCentral,
                    {{"FIRMA", "FARMACIA MODELO LTDA"},
                     {"FARMACIA", "FARMACIA MODELO"},
                     {"FARMACEUTICO", "ANA PAULA SOUZA"},
                     {"ENDERECO", "RUA DAS FLORES"},
                     {"NUMERO", "100"},
                     {"BAIRRO", "CENTRO"},
                     {"CIDADE", "SAO PAULO"},
                     {"ESTADO", "SP"},
                     {"CEP", "01000-000"},
                     {"TELEFONE", "(11) 3333-0000"},
                     {"CNPJ", kCompanyCnpj},
                     {"EXERCICIO", QString::number(today.year())}}});
    rows.push_back({"IDENTIF",
                    kCentral,
                    {{"CABECALHO", "FARMACIA MODELO LTDA"},
                     {"CABECALHO2", "RUA DAS FLORES, 100 - CENTRO - SAO PAULO/SP"},
                     {"CABECALHO3", "CNPJ 11.222.333/0001-81 - FONE (11) 3333-0000"},
                     {"RODAPE", "Obrigado pela preferência."}}});
    // The lines from LINHA5 to LINHA7 are written as empty strings rather than left out.
    rows.push_back({"EMPRMOTO",
                    kCentral,
                    {{"LINHA1", "ENTREGAS RAPIDAS MOTOBOY"},
                     {"LINHA2", "Fone (11) 3333-9999"},
                     {"LINHA3", "Entregas de segunda a sábado"},
                     {"LINHA4", "das 8:00 às 18:00"},
                     {"LINHA5", ""},
                     {"LINHA6", ""},
                     {"LINHA7", ""}}});
}

// Users are numbered from 1 in DemoUsers order and written with three digits and leading zeros
// (001, 002, 003). The same number becomes the user's seller code in TABVEND.
void AddUsers(std::vector<SeedRow>& rows, const QDate& today, const Scrambler& scramble) {
    int code = 0;
    for (const DemoUser& user : DemoUsers()) {
        const QString name = QLatin1String(user.name);
        rows.push_back({"USUARIOS",
                        kCentral,
                        {{"USUARIO", scramble(name)},
                         {"CODIGO", QStringLiteral("%1").arg(++code, 3, 10, QLatin1Char('0'))},
                         {"SENHA", scramble(QLatin1String(user.password))},
                         {"ACESSO", user.mayUseTheModule ? AccessGranting(name, 20) : "AB"},
                         {"LOGADO", "N"},
                         {"ESTACAO", user.station}}});
        // A user with an empty station gets only its USUARIOS row, with no station row and no
        // seller row.
        if (!*user.station)
            continue;
        // A station in use gets a last-activity text of today at 08:00 in dd/MM/yy form, and an
        // idle one an empty ATCAIXA. DATBASNAM is "Interfac" followed by the station, for example
        // Interfac01.
        const bool inUse = user.stationInUse;
        rows.push_back(
            {"ESTACOES",
             kCentral,
             {{"ESTACAO", user.station},
              {"DATBASNAM", QStringLiteral("Interfac") + QLatin1String(user.station)},
              {"TIPO", "Balcao"},
              {"EMUSO", inUse ? "S" : "N"},
              {"ATCAIXA", inUse ? QStringLiteral("Ultima atividade: ") +
                                      today.toString(QStringLiteral("dd/MM/yy")) + " 08:00:00"
                                : QString()},
              {"USUARIO", name}}});
        // The seller row reuses the user's counter as its code and holds the name as given,
        // unscrambled.
        rows.push_back({"TABVEND", kCentral, {{"CODIGOVENDEDOR", code}, {"VENDEDOR", name}}});
    }
}

void AddSales(std::vector<SeedRow>& rows) {
    // Each payment form is paired with its two-digit code, 01 to 03 in the order listed.
    const char* forms[][2] = {{"DINHEIRO", "01"}, {"CARTAO DE DEBITO", "02"}, {"CONVENIO", "03"}};
    for (const auto& [form, code] : forms)
        rows.push_back({"FORMAPAG", kCentral, {{"FORMAPAGTO", form}, {"CODFORMA", code}}});
    // Two cashiers, each with its own time of day.
    rows.push_back({"TABCAIXA", kCentral, {{"CAIXA", "CAIXA 1"}, {"HORARIO", QTime(8, 0)}}});
    rows.push_back({"TABCAIXA", kCentral, {{"CAIXA", "CAIXA 2"}, {"HORARIO", QTime(14, 0)}}});
    rows.push_back({"TAXABAIRRO", kCentral, {{"BAIRRO", "CENTRO"}, {"TAXA", 5.0}}});
    // Agreement 1 has a 10% discount and no surcharge, while agreement 2 has both a discount and a
    // surcharge percentage; each names its due day.
    rows.push_back({"CONVENIO",
                    kCentral,
                    {{"CODIGOCONVENIO", 1},
                     {"CONVENIO", "PREFEITURA MUNICIPAL"},
                     {"TIPO", "Publico"},
                     {"CIDADE", "SAO PAULO"},
                     {"ESTADO", "SP"},
                     {"DESCONTO", 10.0},
                     {"ACRESCPERC", 0.0},
                     {"VENCIMENTO", 10}}});
    rows.push_back({"CONVENIO",
                    kCentral,
                    {{"CODIGOCONVENIO", 2},
                     {"CONVENIO", "SINDICATO DOS COMERCIARIOS"},
                     {"TIPO", "Sindicato"},
                     {"DESCONTO", 5.0},
                     {"ACRESCPERC", 2.5},
                     {"VENCIMENTO", 20}}});
    // The class discount names agreement 1 both by its name and by its code 1, with class code 1.
    rows.push_back({"DESCPCLA",
                    kCentral,
                    {{"CONVENIO", "PREFEITURA MUNICIPAL"},
                     {"CLASSE", "GENERICOS"},
                     {"DESCONTO", 15.0},
                     {"CODCLASSE", 1},
                     {"CODCONVENIO", 1}}});
}

void AddStock(std::vector<SeedRow>& rows, const QDate& today) {
    // Products whose code starts with FAO are seeded as homeopathic, with group HOM, an empty DCB
    // and class HOMEOPATIA. The others are resold, with group REV and their code repeated in DCB.
    for (const Product& product : kProducts) {
        const bool homeopathic = QLatin1String(product.code).startsWith(QLatin1String("FAO"));
        rows.push_back({"COMPONEN",
                        kCentral,
                        {{"CODIGO", product.code},
                         {"COMPONENTE", product.name},
                         // Ready-made products are resold as they come: the item search
                         // lists only those, and finds them by their bar code too.
                         {"GRUPO", homeopathic ? "HOM" : "REV"},
                         {"DCB", homeopathic ? "" : product.code},
                         {"UNID", product.unit},
                         {"UNID_VENDA", product.unit},
                         {"CONTROLADA", "Nao"},
                         {"CUSTOUNITR", product.price / 2},
                         {"PRECOR", product.price},
                         {"DIVISORUNID", 1.0},
                         {"DESCONTO", 0.0},
                         {"CLASSE", homeopathic ? "HOMEOPATIA" : "GENERICOS"},
                         {"FABRICANTE", kSupplier},
                         {"QDEESTOQUE", 0.0}}});
    }
    // Each batch copies its product's name, unit and prices, and its code serves as the EAN. The
    // stock values are balance times cost or price: 4 boxes at 18.90 give 75.60 at sale price and
    // 4 × 9.45 = 37.80 at cost.
    for (const Batch& batch : kBatches) {
        // Every batch's product code must be in kProducts, or ProductCoded throws while the rows
        // are built.
        const Product& product = ProductCoded(batch.product);
        rows.push_back({"ESTLOTE",
                        kCentral,
                        {{"DESCRICAO", product.name},
                         {"LOTE", batch.lot},
                         {"FORNECEDOR", kSupplier},
                         {"CODIGO", product.code},
                         {"SALDOPREVISTO", batch.balance},
                         {"SALDOCORRENTE", batch.balance},
                         {"UNIDADE", product.unit},
                         {"CODIGOEAN", product.code},
                         {"FABRICANTE", kSupplier},
                         {"VALIDADE", today.addDays(batch.daysValid)},
                         {"SITUACAO", "Estoque"},
                         {"DENSIDADE", 1.0},
                         {"FATORCORRECAO", 1.0},
                         {"LABORATORIO", kStockRoom},
                         {"CONTROLADA", "Nao"},
                         {"PRECOCUSTO", product.price / 2},
                         {"PRECOVENDA", product.price},
                         {"ESTOQUECUSTO", batch.balance * product.price / 2},
                         {"ESTOQUEVENDA", batch.balance * product.price}}});
    }
}

void AddPeople(std::vector<SeedRow>& rows, const QDate& today) {
    // Two health units of station 01 with codes 1 and 2, the 2 being the ULTIMOCODCLIENTE that
    // AddSettings writes to CONFIG. Only the first has an agreement and documents.
    rows.push_back({"CLIENTES",
                    kCentral,
                    {{"ESTACAO", "01"},
                     {"CODIGO", 1},
                     {"NOME", "UBS JARDIM AMERICA"},
                     {"ENDERECO", "AV. BRASIL, 1500"},
                     {"CIDADE", "SAO PAULO"},
                     {"ESTADO", "SP"},
                     {"FONE", "(11) 3333-1000"},
                     {"CPF", "11444777000161"},
                     {"TIPODOCUMENTO", "CNES"},
                     {"IDENTIDADE", "2077485"},
                     {"ORGAOEXPEDIDOR", "SMS"},
                     {"UFEMISSAODOCUMENTO", "SP"},
                     {"STATUS", "A"},
                     {"DATAULTIMALTERACAO", QDateTime(today, QTime(9, 0))},
                     {"CONVENIO", "PREFEITURA MUNICIPAL"},
                     {"TIPO", 5}}});
    rows.push_back({"CLIENTES",
                    kCentral,
                    {{"ESTACAO", "01"},
                     {"CODIGO", 2},
                     {"NOME", "UBS VILA NOVA"},
                     {"ENDERECO", "RUA DOS IPES, 45"},
                     {"CIDADE", "SAO PAULO"},
                     {"ESTADO", "SP"},
                     {"FONE", "(11) 3333-2000"},
                     {"STATUS", "A"},
                     {"DATAULTIMALTERACAO", QDateTime(today, QTime(9, 0))},
                     {"TIPO", 5}}});
    // Two professionals; the second carries only its number, specialty and name.
    rows.push_back({"MEDICOS",
                    kCentral,
                    {{"CRM", "123456"},
                     {"ESPECIALIDADE", "CLINICA GERAL"},
                     {"NOME", "DR. CARLOS ALBERTO LIMA"},
                     {"ENDERECO", "RUA DAS PALMEIRAS, 200"},
                     {"CIDADE", "SAO PAULO"},
                     {"ESTADO", "SP"},
                     {"CONSELHOPROFISSIONAL", "CRM"},
                     {"UFCONSELHO", "SP"}}});
    rows.push_back(
        {"MEDICOS",
         kCentral,
         {{"CRM", "98765"}, {"ESPECIALIDADE", "PEDIATRIA"}, {"NOME", "DRA. HELENA COSTA"}}});
}

// Order 01.7, closed two days ago: the next order of station 01 is number 8.
void AddClosedOrder(std::vector<SeedRow>& rows, const QDate& today) {
    // The closed order's item is the first product, and it names that product's one batch,
    // DIP2401.
    const Product& product = ProductCoded("7891000000011");
    // The order is a Pedido with delivery code US, placed two days before today and delivered the
    // day before. Its totals equal the item's 2 × 4.50 = 9.00.
    rows.push_back({"PEDIDOS",
                    kCentral,
                    {{"ESTACAO", "01"},
                     {"NPEDIDO", 7},
                     {"NOME", "UBS JARDIM AMERICA"},
                     {"FONE", "(11) 3333-1000"},
                     {"MEDICO", "DR. CARLOS ALBERTO LIMA"},
                     {"CRM", "123456"},
                     {"CONSELHOPROFISSIONAL", "CRM"},
                     {"UFCONSELHO", "SP"},
                     {"ESTACAOCLIENTE", "01"},
                     {"CODIGOCLIENTE", 1},
                     {"PACIENTE", "JOSE DA SILVA"},
                     {"DATAPEDIDO", today.addDays(-2)},
                     {"HORAPEDIDO", QTime(10, 15)},
                     {"RECEBIDOPOR", "MARIA"},
                     {"ENTREGUEPOR", "MARIA"},
                     {"DATAENTREGA", today.addDays(-1)},
                     {"HORAENTREGA", QTime(16, 0)},
                     {"TIPOPEDIDO", "Pedido"},
                     {"QDEFORMULAS", 0},
                     {"PRECOFINAL", 9.0},
                     {"PRECOTOTAL", 9.0},
                     {"VETF", " 1"},
                     {"IMPORTADO", "R"},
                     {"CODENTREGA", "US"},
                     {"SITENTREGA", "P1"},
                     {"VENDEDOR", "MARIA"},
                     {"LABORATORIO", kStockRoom}}});
    rows.push_back({"ITENS",
                    kCentral,
                    {{"ESTACAO", "01"},
                     {"NPEDIDO", 7},
                     {"CODPROD", product.code},
                     {"DESCRICAO", product.name},
                     {"UNIDADE", product.unit},
                     {"VALUNIT", product.price},
                     {"QDE", 2.0},
                     {"VALTOT", 2 * product.price},
                     {"VALFINAL", 2 * product.price},
                     {"ORDEM", 1},
                     {"NUMLOTEMEDICAM", "DIP2401"},
                     {"FABRICANTE", kSupplier},
                     {"LABORATORIO", kStockRoom},
                     {"DATAPROXPED", today.addDays(300)}}});
}

void AddFaoFormula(std::vector<SeedRow>& rows, const QDate& today) {
    // One formula, code 1 and group HOM, whose components are the FAO products.
    rows.push_back({"FORMULAS",
                    kCentral,
                    {{"CODIGOFORM", 1},
                     {"FORMULA", "FAO"},
                     {"USO", "Oral"},
                     {"PRECO", 0.0},
                     {"POSOLOGIA", "Conforme prescrição"},
                     {"UNIDADE", "ml"},
                     {"FORMAFARMA", "Glóbulos"},
                     {"GRUPO", "HOM"}}});
    // order counts only the FAO products, so the four of them get CODIGOCF and ORDEM 1 to 4 in
    // kProducts order, all under formula 1.
    int order = 0;
    for (const Product& product : kProducts) {
        if (!QLatin1String(product.code).startsWith(QLatin1String("FAO")))
            continue;
        ++order;
        rows.push_back({"COMPFORM",
                        kCentral,
                        {{"CODIGOCF", order},
                         {"CODIGOFORM", 1},
                         {"CODIGOCOMP", product.code},
                         {"QDE", 1.0},
                         {"UNID", "un"},
                         {"GRUPO", "HOM"},
                         {"ORDEM", order},
                         {"PRECO", 0.0},
                         {"COMPONENTE", product.name},
                         {"DATAHORA", QDateTime(today, QTime(8, 0))}}});
    }
}

// The one-row tables of the work area and of each station.
void AddSettings(std::vector<SeedRow>& rows, const QDate& today) {
    // CONFIG goes to the central, interface and local databases alike. ULTIMONPEDIDO equals the
    // closed order's number, and the work area reads CORFUNDO and COR after a Pedido is posted.
    rows.push_back({"CONFIG",
                    kCentral | kInterface | kLocal,
                    {{"USARPRECOMOV", "Nao"},
                     {"CORFUNDO", 16777215},
                     {"COR", 15138790},
                     {"ULTIMONPEDIDO", 7},
                     {"ULTIMOCODCLIENTE", 2},
                     {"ECF", "Nao utiliza ECF"},
                     {"LOJA", "01"},
                     {"CAIXA", "CAIXA 1"},
                     {"TAMANHO", 10}}});
    // The six colours fill one CORES row as COR01 to COR06, matched by index.
    const int colours[] = {32768, 16777215, 65535, 8388608, 12632256, 8388608};
    SeedRow cores{"CORES", kInterface, {}};
    static const char* const names[] = {"COR01", "COR02", "COR03", "COR04", "COR05", "COR06"};
    for (int i = 0; i < 6; ++i)
        cores.values.push_back({names[i], colours[i]});
    rows.push_back(cores);
    // The interface database's defaults for the next order, with an order date of today and
    // delivery the day after.
    rows.push_back({"PADRAO",
                    kInterface,
                    {{"RECEBIDOPOR", "MARIA"},
                     {"ENTREGUEPOR", "MARIA"},
                     {"DATAPEDIDO", today},
                     {"DATAENTREGA", today.addDays(1)},
                     {"HORAENTREGA", QTime(17, 0)},
                     {"TIPOPEDIDO", "Pedido"}}});
    // A single tutorial page, and the only row that goes to the tutorial database.
    rows.push_back({"TUTORIAL",
                    kTutorial,
                    {{"ASSUNTO", "Pedidos"},
                     {"PAGINA", 1},
                     {"TEXTO",
                      "Abra um pedido, escolha a unidade de saúde, o profissional e os "
                      "itens; monte a OM, imprima e feche o pedido."}}});
}

}  // namespace

// Three demo users, built once; their place in this list sets their code in AddUsers.
const std::vector<DemoUser>& DemoUsers() {
    static const std::vector<DemoUser> users = {
        {"MARIA", "1234", "01", true, false},
        {"JOAO", "4321", "02", true, true},
        {"PEDRO", "1111", "", false, false},
    };
    return users;
}

// Builds length characters from the code of the name's first character: position p, counted from
// 1, gives (first + p + 1) mod 256. A name starting with M (77) yields codes 79 to 98 for length
// 20, and an empty name starts from 0.
QString AccessGranting(const QString& upperName, int length) {
    QString access;
    const int first = upperName.isEmpty() ? 0 : upperName.at(0).unicode();
    for (int position = 1; position <= length; ++position)
        access += QChar((first + position + 1) % 256);
    return access;
}

std::vector<SeedRow> DemoRows(const QDate& today, const Scrambler& scramble) {
    // One list holds the rows of every database, and each row's database flags say where it goes.
    std::vector<SeedRow> rows;
    AddCompany(rows, today);
    AddUsers(rows, today, scramble);
    AddSales(rows);
    AddStock(rows, today);
    AddPeople(rows, today);
    AddClosedOrder(rows, today);
    AddFaoFormula(rows, today);
    AddSettings(rows, today);
    return rows;
}

}  // namespace velkoran::schema
