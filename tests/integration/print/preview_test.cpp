/*
 * Tests the print panels reached from the main window. They cover building an order's printout
 * into the preview memo and its file, sending it to the print program, refusing orders that cannot
 * be printed, and the memo's font and focus. They also cover the FAO panel, which turns a stored
 * formula into order items at a chosen scale and potencies. PreviewTest builds a TForm1 over
 * PrintTest's databases and reopens the items in Ordem order. FaoTest adds one formula of four
 * components and three ready products. Most tests click the window's buttons, then check which
 * panels are visible, the prompts shown, the print lines and the database rows.
 */
#include "data/modules/tdm.h"
#include "data/modules/tdm2.h"
#include "data/rules/new_order.h"
#include "data/rules/work_area_items.h"
#include "platform/text_file.h"
#include "tests/integration/print/print_fixture.h"
#include "tests/support/qt_printers.h"
#include "tests/support/widget_application.h"
#include "tests/unit/print/golden.h"
#include "ui/form1/tform1.h"
#include "ui/print/fao_panel.h"
#include "ui/print/print_line_table.h"
#include "ui/print/print_preview_panel.h"
#include "ui/print/print_screen.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

using namespace velkoran;
using namespace velkoran::schema;

namespace {

// The main window with its order screen over the modules of the fixture, the order 01.5
// current with its items, its order controls enabled as after a login.
class PreviewTest : public velkoran::testing::PrintTest {
  protected:
    // The fixture inserts the item with ORDEM 2 before the one with ORDEM 1. Reopening by Ordem
    // puts PRIMEIRO first, which the line checks below rely on.
    void SetUp() override {
        PrintTest::SetUp();
        ReopenItems(*dm2_, "order by Estacao, NPedido, Ordem");
        form_ = std::make_unique<TForm1>();
        form_->resize(800, 600);
        form_->show();
        form_->EnableOrderButtons();
        form_->EnableOrderFields();
    }

    // The preview panel is owned by the form's print screen; this returns it by reference so each
    // test can reach its buttons and memo.
    PrintPreviewPanel& preview() { return *form_->print->PainelImprime(); }

    // Declared before form_, so a QApplication already exists whenever the form and its widgets
    // are made.
    QApplication& application_ = velkoran::testing::WidgetApplication();
    std::unique_ptr<TForm1> form_;  // over the fixture's modules
};

TEST_F(PreviewTest, TheMemoShowsExactlyTheTableOfTheNewPrintout) {
    ChangeSettings([](SiteSettings& s) { s.RequisitionModel = "Grafico"; });
    // The graphic model appends this control file to the printout, so its 60 lines show up in the
    // line count below.
    ASSERT_TRUE(writeLines(ProgramPath("TxContr16.txt"), QStringList(60, "controle")));
    form_->stock.Painel_Estoque->show();
    // The preview is expected to re-enable this button and hide the stock panel, so both start in
    // the opposite state.
    form_->buttons.BitBtn2->setEnabled(false);
    form_->buttons.BotMontarOM->click();
    EXPECT_TRUE(preview().isVisible());
    EXPECT_TRUE(preview().BotImprPedido->isVisible());
    EXPECT_FALSE(form_->stock.Painel_Estoque->isVisible());
    EXPECT_TRUE(form_->buttons.BitBtn2->isEnabled());
    // The panel covers the top 560 of the window's 600 pixels.
    EXPECT_EQ(preview().geometry(), QRect(0, 0, 800, 560));
    EXPECT_EQ(PrintLines().Count(), 10 + 2 + 60);
    // The memo holds one empty line followed by every print line, so comparing against the list
    // catches any missing or extra line.
    EXPECT_EQ(preview().MemoLines(), QStringList("") + PrintLines().Lines());
    EXPECT_TRUE(PrintLines().Line(11).startsWith("  PRIMEIRO"));

    // A shorter printout leaves nothing of the longer one; the missing file is reported.
    QFile::remove(ProgramPath("TxContr16.txt"));
    form_->buttons.BotMontarOM->click();
    EXPECT_EQ(prompts_.texts(),
              QStringList("Arquivo " + ProgramPath("TxContr16.txt") + " não encontrado"));
    // Without the control file the count drops back to 12. The list is rebuilt on each click
    // rather than overwritten in place, so no line of the 72-line printout remains.
    EXPECT_EQ(PrintLines().Count(), 10 + 2);
    EXPECT_EQ(preview().MemoLines(), QStringList("") + PrintLines().Lines());
    EXPECT_EQ(StoredFlags(), "1 ") << "previewing leaves the flags alone";

    // Closing the preview hands the order fields back, which the fixture's hook records as a call.
    preview().BitBtn22->click();
    EXPECT_FALSE(preview().isVisible());
    EXPECT_TRUE(rulesScreen_.calls.contains("EnableOrderFields"));
}

// The click comes back while the print program is still at work (waiting on the printer).
TEST_F(PreviewTest, PrintingStartsThePrintProgramAndBlanksTheFirstFlag) {
    // From here lp blocks until a release file exists, so the click returns while the job is still
    // open.
    InstallBlockingPrinter();
    form_->buttons.BotMontarOM->click();
    preview().BotImprPedido->click();
    EXPECT_FALSE(preview().isVisible());
    // Both flag characters are blank as soon as the click returns, before the print program has
    // logged anything.
    EXPECT_EQ(StoredFlags(), "  ");
    ASSERT_TRUE(WaitForFile("lp.args"));
    // The print program writes its log only after lp ends, so the log is absent while lp waits.
    EXPECT_FALSE(QFile::exists(ProgramPath("Impressos/TARVELO.log")));
    // Creating this file lets lp finish, after which the print program writes its job line.
    QFile release(ProgramPath("release"));
    ASSERT_TRUE(release.open(QIODevice::WriteOnly));
    release.close();
    const QStringList fields = WaitForJobs().value(0).split('\t');
    // The first field is skipped. The user name arrives as three separate words, and the last
    // field names the command the job went to.
    EXPECT_EQ(fields.mid(1), QStringList({"OM", R"(\\servidor\velkoran\Interfac01\PedItens.txt)",
                                          "Maria", "da", "Silva", "-> lp"}));
}

TEST_F(PreviewTest, AnUnidentifiedClientIsRefusedAndThePreviewStays) {
    // With this setting on, printing requires the client's name and CPF/CNPJ. Blanking every CPF
    // makes the client unidentified.
    ChangeSettings([](SiteSettings& s) { s.DavEcfActive = YesNo::Sim; });
    Execute(kCentral, "update CLIENTES set CPF = ''");
    form_->buttons.BotMontarOM->click();
    preview().BotImprPedido->click();
    EXPECT_EQ(prompts_.texts(),
              QStringList("Favor identificar o cliente corretamente (Nome e CPF/CNPJ são "
                          "obrigatórios)"));
    EXPECT_TRUE(preview().isVisible());
    EXPECT_EQ(StoredFlags(), "1 ");
    // The refusal comes before the print program runs, so no job is logged and the flags stay as
    // the fixture set them.
    EXPECT_FALSE(QFile::exists(ProgramPath("Impressos/TARVELO.log")));
}

TEST_F(PreviewTest, NoPreviewWithoutAnOrderOrWithoutItems) {
    dm2_->ITENS.First();
    // Delete moves to the following record, so the loop ends once the dataset is empty.
    while (!dm2_->ITENS.IsEmpty()) {
        dm2_->ITENS.Delete();
    }
    PrintLines().Clear();
    PrintLines().Append("the printout of another order");
    form_->buttons.BotMontarOM->click();
    EXPECT_FALSE(preview().isVisible());
    // With no items the click returns before the printout is rebuilt, so the earlier line is still
    // in place.
    EXPECT_EQ(PrintLines().Line(1), "the printout of another order");

    // With the orders closed there is no current order, which gives the second prompt.
    dm2_->PEDIDOS.Close();
    form_->buttons.BotMontarOM->click();
    EXPECT_FALSE(preview().isVisible());
    EXPECT_EQ(prompts_.texts(),
              QStringList({"Este pedido não tem itens para imprimir.",
                           "Primeiro crie um novo pedido, depois volte aqui e tente novamente."}));
}

// An order of 400 items prints whole, each item and then the totals and the footer the
// pharmacy bills by, byte for byte as the print program receives it.
TEST_F(PreviewTest, AnOrderOfFourHundredItemsPrintsWhole) {
    // The series runs from 3 to 400, adding 398 items to the fixture's two, which makes 400. Their
    // values total 398 × 0.25 = 99.5, which with the fixture's 10.5 and 20 gives the 130 set
    // below.
    Execute(kInterface,
            "insert into ITENS (ESTACAO, NPEDIDO, CODPROD, NUMLOTEMEDICAM, DESCRICAO, UNIDADE, "
            "QDE, VALTOT, ORDEM) with recursive N as (select 3 as I from RDB$DATABASE union all "
            "select I + 1 from N where I < 400) select '01', 5, 'C' || I, 'L' || I, 'PRODUTO ' "
            "|| I, 'UN', 1, 0.25, I from N");
    Execute(kInterface,
            "update PEDIDOS set PRECOTOTAL = 130, PRECOFINAL = 130, OBS1 = 'Entregar na "
            "portaria' where NPEDIDO = 5");
    // Refresh makes the dataset show the totals written by SQL outside it.
    dm2_->PEDIDOS.Refresh();
    ReopenItems(*dm2_, "order by Estacao, NPedido, Ordem");
    ASSERT_EQ(dm2_->ITENS.RecordCount(), 400);
    form_->buttons.BotMontarOM->click();
    EXPECT_TRUE(preview().isVisible());
    EXPECT_EQ(preview().MemoLines(), QStringList("") + PrintLines().Lines());
    // The file is compared byte for byte against the stored expected output.
    velkoran::testing::ExpectGolden("roll_400_items.txt",
                                    ReadProgramFile("Interfac01/PedItens.txt"));
}

// A new station has no work folder yet: its first printout makes it. A share that cannot be
// written is reported naming the folder, in the program's language.
TEST_F(PreviewTest, TheFirstPrintoutOfAStationMakesItsWorkFolder) {
    // Building the preview alone has to create the station's folder and its file, before any print
    // click.
    ASSERT_TRUE(QDir(ProgramPath("Interfac01")).removeRecursively());
    form_->buttons.BotMontarOM->click();
    EXPECT_TRUE(QFile::exists(ProgramPath("Interfac01/PedItens.txt")));
    preview().BotImprPedido->click();
    EXPECT_EQ(WaitForJobs().size(), 1);

    ASSERT_TRUE(QDir(ProgramPath("Interfac01")).removeRecursively());
    // A plain file with the folder's name makes the folder impossible to create, so the write
    // fails.
    ASSERT_TRUE(writeLines(ProgramPath("Interfac01"), {"a file where the folder should be"}));
    try {
        // The failure surfaces as an Exception out of the click; reaching the next line means the
        // file was written.
        form_->buttons.BotMontarOM->click();
        ADD_FAILURE() << "the printout was written";
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(),
                  "Não foi possível gravar o arquivo de impressão "
                  "\"PedItens.txt\" na pasta \"" +
                      ProgramPath("Interfac01") +
                      "\". Verifique se a pasta existe e se pode ser "
                      "gravada.");
    }
}

// An order without a date is not printed: both printouts give it.
TEST_F(PreviewTest, AnOrderWithoutADateIsNotPrinted) {
    // The update clears the date of every work-area order.
    Execute(kInterface, "update PEDIDOS set DATAPEDIDO = null");
    dm2_->PEDIDOS.Refresh();
    // The list is emptied first, so a count of zero shows that nothing was written before the
    // refusal.
    PrintLines().Clear();
    form_->buttons.BotMontarOM->click();
    EXPECT_FALSE(preview().isVisible());
    EXPECT_EQ(prompts_.texts(),
              QStringList("Este pedido não tem data. Informe a data do pedido antes de "
                          "imprimi-lo."));
    EXPECT_EQ(PrintLines().Count(), 0);
}

TEST_F(PreviewTest, FontButtonsChangeTheMemoByOnePoint) {
    EXPECT_EQ(preview().Tamanho->text(), "10");
    // At start the memo's font is given by pixel size. After a button click it is given by point
    // size, which is why the two checks differ.
    EXPECT_EQ(preview().RelPed->font().pixelSize(), 11);
    EXPECT_EQ(preview().RelPed->font().family(), "Courier New");
    preview().BitBtn26->click();
    EXPECT_EQ(preview().Tamanho->text(), "9");
    EXPECT_EQ(preview().RelPed->font().pointSize(), 9);
    // Each click of either button lowers the size by one: 10 goes to 9, then 9 to 8 to 7.
    preview().BitBtn25->click();
    preview().BitBtn25->click();
    EXPECT_EQ(preview().Tamanho->text(), "7");
    EXPECT_EQ(preview().RelPed->font().pointSize(), 7);
}

// The memo is scrolled, never typed into: the keyboard goes to "Voltar".
TEST_F(PreviewTest, TheMemoPassesTheFocusToVoltar) {
    form_->buttons.BotMontarOM->click();
    // Focus changes only take effect in the active window, so the form is made active before the
    // memo is focused.
    QApplication::setActiveWindow(form_.get());
    preview().RelPed->setFocus();
    EXPECT_EQ(QApplication::focusWidget(), preview().BitBtn22);
}

// Each component's name carries its potency and scale, and the panel reads the defaults from them.
// ACONITUM's 36 fills Potencia1 and ARNICA's 3 fills Potencia2, both in LM.
class FaoTest : public PreviewTest {
  protected:
    void SetUp() override {
        PreviewTest::SetUp();
        Execute(kCentral, "insert into FORMULAS (CODIGOFORM, FORMULA) values (1, 'Fao')");
        int order = 0;
        for (const char* component :
             {"ACONITUM 36lm", "ARNICA 3lm", "CALENDULA TM", "BRYONIA 36lm"}) {
            ++order;
            // Component i gets code Xi, order i and quantity 5i. That gives ACONITUM 5 and ARNICA
            // 10, the quantities expected in the items.
            Execute(kCentral,
                    QString("insert into COMPFORM (CODIGOCF, CODIGOFORM, CODIGOCOMP, QDE, "
                            "ORDEM, COMPONENTE) values (%1, 1, 'X%1', %2, %1, '%3')")
                        .arg(order)
                        .arg(order * 5)
                        .arg(component));
        }
        Execute(kCentral,
                "insert into COMPONEN (CODIGO, COMPONENTE) values ('P1', 'ACONITUM 200ch')");
        Execute(kCentral, "insert into COMPONEN (CODIGO, COMPONENTE) values ('P2', 'ARNICA 6ch')");
        // This product is written with an uppercase CH. The test expects no match for "BRYONIA
        // 200ch", which shows the name match is case-sensitive.
        Execute(kCentral,
                "insert into COMPONEN (CODIGO, COMPONENTE) values ('P3', 'BRYONIA 200CH')");
    }

    void EmptyTheOrder() {
        dm2_->ITENS.First();
        while (!dm2_->ITENS.IsEmpty()) {
            dm2_->ITENS.Delete();
        }
    }

    // The FAO panel belongs to the form's print screen; this returns it by reference.
    FaoPanel& fao() { return *form_->print->Painel_FAO(); }
};

TEST_F(FaoTest, ComponentsBecomeItemsAndMissingOnesAreReported) {
    EmptyTheOrder();
    // The panel opens only on an order without items, which EmptyTheOrder provides.
    form_->buttons.ImprimirPedido->click();
    ASSERT_TRUE(fao().isVisible());
    EXPECT_EQ(fao().CB_Escala->currentText(), "LM");
    EXPECT_EQ(fao().Potencia1->text(), "36");
    EXPECT_EQ(fao().Potencia2->text(), "3");
    fao().CB_Escala->setCurrentText("CH");
    fao().Potencia1->setText("200");
    fao().Potencia2->setText("6");
    fao().BitBtn4->click();
    EXPECT_FALSE(fao().isVisible());
    // As after an item typed in: the product entry closed, the order's controls back.
    EXPECT_FALSE(form_->productEntry.PainelPesqItem->isVisible());
    EXPECT_TRUE(form_->buttons.BotAddItem->isEnabled());
    EXPECT_TRUE(form_->order.DBGridItens->isEnabled());
    // CALENDULA TM has no ready product at all, and BRYONIA fails on letter case. Each miss is
    // reported in turn, followed by the general failure warning.
    EXPECT_EQ(prompts_.texts(),
              QStringList({"Medicamento CALENDULA TM não encontrado na tabela de Medicamentos "
                           "Prontos.",
                           "Medicamento BRYONIA 200ch não encontrado na tabela de Medicamentos "
                           "Prontos.",
                           "ATENÇÃO: Ocorreu uma falha no carregamento do FAO. Favor cancelar o "
                           "pedido e corrigir a(s) falha(s) apresentada(s) antes de prosseguir."}));
    // Reopening reads the items from the database, which shows the imported rows were written and
    // not only cached.
    ReopenItems(*dm2_, "order by Estacao, NPedido, Ordem");
    QStringList items;
    for (dm2_->ITENS.First(); !dm2_->ITENS.Eof(); dm2_->ITENS.Next()) {
        items << dm2_->ITENS.FieldByName("DESCRICAO").AsString() + "|" +
                     dm2_->ITENS.FieldByName("CODPROD").AsString() + "|" +
                     dm2_->ITENS.FieldByName("QDE").AsString() + "|" +
                     dm2_->ITENS.FieldByName("UNIDADE").AsString();
    }
    EXPECT_EQ(items, QStringList({"ACONITUM 200ch|P1|5|un", "ARNICA 6ch|P2|10|un"}));
}

// A database failure half-way through the import leaves the work area exactly as it was, the
// order that was being started included, and the screen as after an import.
TEST_F(FaoTest, AFailureHalfWayLeavesTheWorkAreaAsItWas) {
    // The contents of this program-folder file are set before the import.
    writeLines(ProgramPath("qdemaxped.txt"), {"1000"});
    TClientDataSet& orders = dm2_->PEDIDOS;
    AppendNewOrder(orders);
    orders.FieldByName("ESTACAO").SetAsString("01");
    const int number = orders.FieldByName("NPEDIDO").AsInteger();
    ReopenItems(*dm2_, "order by Estacao, NPedido, Ordem");
    // The new order must get a number other than the fixture's 5, so the later check for 5 proves
    // a rollback.
    ASSERT_GT(number, 5);
    const auto workArea = [this] {
        return Rows(kInterface, "select * from PEDIDOS order by NPEDIDO") +
               Rows(kInterface, "select * from ITENS order by NPEDIDO, ORDEM") +
               Rows(kInterface, "select * from ENTREGAR");
    };
    const QStringList before = workArea();
    Execute(kInterface, "create exception ITEM_RECUSADO 'item recusado'");
    // The trigger lets ACONITUM's row in but refuses ARNICA's, so the failure comes after one
    // insert has already succeeded.
    Execute(kInterface,
            "create trigger ITENS_RECUSA for ITENS before insert as begin if (new.CODPROD = "
            "'P2') then exception ITEM_RECUSADO; end");
    form_->buttons.ImprimirPedido->click();
    ASSERT_TRUE(fao().isVisible()) << prompts_.texts().join('|').toStdString();
    fao().CB_Escala->setCurrentText("CH");
    fao().Potencia1->setText("200");
    fao().Potencia2->setText("6");

    // The handler is called directly so its EDatabaseError reaches the test instead of passing
    // through the button's signal.
    EXPECT_THROW(form_->print->BitBtn4Click(), EDatabaseError);

    // The snapshot matches exactly: no imported item and no new order remain in any of the three
    // tables.
    EXPECT_EQ(workArea(), before);
    EXPECT_FALSE(fao().isVisible());
    EXPECT_FALSE(form_->productEntry.PainelPesqItem->isVisible());
    EXPECT_TRUE(form_->buttons.BotAddItem->isEnabled());
    EXPECT_EQ(orders.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(orders.FieldByName("NPEDIDO").AsInteger(), 5);
    EXPECT_EQ(dm2_->ITENS.RecordCount(), 2);
}

TEST_F(FaoTest, RefusalsBeforeThePanelOpens) {
    form_->buttons.ImprimirPedido->click();
    EXPECT_FALSE(fao().isVisible());
    // The fixture's order already has items, so the panel stays shut.
    EXPECT_EQ(prompts_.texts(), QStringList("Já existem itens neste pedido"));

    EmptyTheOrder();
    for (const char* type : {"Orçam", "Cancel"}) {
        Execute(kInterface, QString("update PEDIDOS set TIPOPEDIDO = '%1'").arg(type));
        dm2_->PEDIDOS.Refresh();
        form_->buttons.ImprimirPedido->click();
        EXPECT_FALSE(fao().isVisible()) << type;
    }
    // Only the earlier message was shown: both order types are refused without a prompt.
    EXPECT_EQ(prompts_.texts().size(), 1) << "a quotation or a cancelled order is refused silently";

    Execute(kInterface, "update PEDIDOS set TIPOPEDIDO = 'Pedido'");
    dm2_->PEDIDOS.Refresh();
    Execute(kCentral, "delete from FORMULAS");
    form_->buttons.ImprimirPedido->click();
    EXPECT_FALSE(fao().isVisible());
    // With no formula rows, the message gives the reason and then the query that found nothing.
    EXPECT_TRUE(prompts_.texts().last().startsWith(
        "Não encontrei os registros do FAO na tabela de Formulações\rSelect "));

    fao().show();
    // This button closes the panel without importing.
    fao().BitBtn8->click();
    EXPECT_FALSE(fao().isVisible());
}

TEST_F(FaoTest, APotencyTooLongForAProductNameIsReportedAsNotFound) {
    EmptyTheOrder();
    form_->buttons.ImprimirPedido->click();
    ASSERT_TRUE(fao().isVisible());
    fao().CB_Escala->setCurrentText("CH");
    // A 70-digit potency only affects components that take Potencia1, so ARNICA, which takes
    // Potencia2, still imports.
    fao().Potencia1->setText(QString(70, '9'));
    fao().Potencia2->setText("6");
    fao().BitBtn4->click();
    EXPECT_FALSE(fao().isVisible());
    const QStringList texts = prompts_.texts();
    // Three misses, ACONITUM, CALENDULA and BRYONIA, are each reported, followed by the final
    // warning.
    ASSERT_EQ(texts.size(), 4);
    EXPECT_EQ(texts[0], "Medicamento ACONITUM " + QString(70, '9') +
                            "ch não encontrado na tabela de Medicamentos Prontos.");
    EXPECT_TRUE(texts[3].startsWith("ATENÇÃO: Ocorreu uma falha no carregamento do FAO."));
    ReopenItems(*dm2_, "order by Estacao, NPedido, Ordem");
    ASSERT_EQ(dm2_->ITENS.RecordCount(), 1);
    EXPECT_EQ(dm2_->ITENS.FieldByName("DESCRICAO").AsString(), "ARNICA 6ch");
}

}  // namespace
