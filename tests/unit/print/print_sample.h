/*
 * Supplies a filled sample order and site settings that the layout tests copy and then change.
 * ActivatedSeparators swaps the process-wide number separators for the life of a test and puts the
 * old ones back when it ends.
 */
#pragma once

#include "platform/format_settings.h"
#include "tests/support/settings_change.h"
#include "ui/print/print_inputs.h"
#include "ui/print/print_order.h"

namespace velkoran::testing {

// A filled order and the settings of a site that prints everything it can; each test changes
// what it is about.
inline PrintInputs SampleInputs() {
    PrintInputs in;
    in.Settings.CentralServerAddress = QStringLiteral("servidor");
    in.Settings.SharedFolderName = QStringLiteral("velkoran");
    in.Settings.RequisitionModel = QStringLiteral("Bobina");
    // Number settings are built from text, so a test can also pass unreadable values such as
    // "duas" or "dez".
    in.Settings.RequisitionWidth = NumberSetting("40");
    in.Settings.RequisitionLeftMargin = NumberSetting("2");
    in.Settings.FeedAfterRequisition = NumberSetting("3");
    // The roll golden file built from these settings unchanged is described as one copy.
    in.Settings.RequisitionCopies = NumberSetting("0");
    in.Settings.ShowDiscountOnRequisition = false;
    in.Settings.ShowAgreementOnRequisition = true;
    in.Settings.ShowCashierFields = true;
    in.Settings.IncludeOrderKindOnRequisition = YesNo::Sim;
    in.Settings.PrintOrdinanceHeader = true;
    in.Settings.SortPrescriptionBookByCode = false;
    in.Settings.RequisitionPrinterType = QStringLiteral("Matricial");
    in.CompanyName = QStringLiteral("FARMACIA MODELO LTDA");
    in.CompanyCNPJ = QStringLiteral("12.345.678/0001-90");
    return in;
}

inline PrintOrder SampleOrder() {
    PrintOrder order;
    order.Estacao = QStringLiteral("01");
    order.NPedido = 123;
    order.TipoPedido = QStringLiteral("Pedido");
    order.Nome = QStringLiteral("POSTO DE SAUDE VILA NOVA");
    order.Fone = QStringLiteral("(11) 5555-0101");
    order.Medico = QStringLiteral("Dra. Ana Paula Ribeiro");
    order.Paciente = QStringLiteral("José da Silva");
    order.FonePaciente = QStringLiteral("(11) 98888-7777");
    order.RecebidoPor = QStringLiteral("MARIA");
    order.Caixa = QStringLiteral("CAIXA 1");
    order.CaixaQ = QStringLiteral("CAIXA 2");
    order.Laboratorio = QStringLiteral("LAB CENTRAL");
    order.Obs1 = QStringLiteral("Entregar pela manhã");
    order.Obs2 = QStringLiteral("Paciente idoso");
    order.DataPedido = QDate(2026, 6, 10);
    order.HoraPedido = QTime(9, 30);
    order.PrecoTotal = 1234.5;
    order.PrecoFinal = 1111.05;
    order.DescPerc = 10;
    order.Desconto = 123.45;
    order.Sinal = 500;
    order.ValorRestante = 611.05;
    order.NPed = QStringLiteral("123");
    order.NCF = QStringLiteral("4567");
    // The second item has a 26-character code and a price in the thousands, so the layouts'
    // cutting and number formatting are exercised.
    order.Items = {
        {"7891234", "DIPIRONA 500MG CX 10 COMP", "CX", "L2026A", 2, 25.8, QDate(2027, 1, 31)},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "PARACETAMOL GOTAS 15ML", "FR", "PX-77", 1.5, 1208.7,
         QDate(2026, 12, 15)},
    };
    order.HealthUnitCpf = QStringLiteral("12345678000190");
    // Headers and footers have ten entries each, with blanks among them.
    order.Headers = {
        "FARMACIA MODELO", "Rua das Flores, 100", "", "Tel (11) 5555-0000", "", "", "", "", "", ""};
    order.Footers = {"Obrigado pela preferencia", "", "Volte sempre", "", "", "", "", "", "", ""};
    return order;
}

// The separators the main window's activation sets: "." for decimals, "," for thousands.
struct ActivatedSeparators {
    // The current settings are saved before being changed, and the destructor writes them back, so
    // a test fixture holding this leaves later tests unaffected.
    ActivatedSeparators() {
        FormatSettings& settings = processFormatSettings();
        saved = settings;
        settings.decimalSeparator = QLatin1Char('.');
        settings.thousandSeparator = QLatin1Char(',');
    }
    ~ActivatedSeparators() { processFormatSettings() = saved; }
    FormatSettings saved;
};

}  // namespace velkoran::testing
