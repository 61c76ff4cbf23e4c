/*
 * Drives adding an item to the order's ITENS from the entry line. EditCodProdKeyPress chooses,
 * from the typed text, between two paths. One looks the code up by DCB in COMPONEN and fills the
 * item at once. The other searches stock by description into Estoq and shows the options panel,
 * where BotEnterOpCompClick appends the chosen option after checking EstLote for a matching batch.
 * A product already on the order is refused on both paths, and the clerk is sent to its quantity;
 * refusals and failures restore the screen through CancelEntry, BackToItems or the view's
 * ReturnToProductEntry.
 */
#include "ui/search/item_search.h"

#include "data/modules/tdm.h"
#include "data/modules/tdm2.h"
#include "data/rules/item_rules.h"
#include "data/rules/like_pattern.h"
#include "data/rules/shown_statement.h"
#include "data/rules/sql_helpers.h"
#include "data/schema/catalog.h"
#include "framework/columns.h"
#include "platform/clock.h"
#include "platform/delphi_strings.h"
#include "platform/prompts.h"

namespace velkoran {

namespace {

// Typed text is cut to 20 characters for a code and to 40 for a description search.
constexpr int kCodeWidth = 20;
constexpr int kSearchWidth = 40;

// The stock search joins each batch with its product; the batch dataset is designed with the
// batch columns only, so the product's columns get fields of their own before it opens.
void AddProductFields(TDataSet& dataSet) {
    // FindTable and column are used without checks, so every listed name must exist in the
    // COMPONEN schema.
    const schema::Table* products = schema::FindTable(QStringLiteral("COMPONEN"));
    for (const char* name :
         {"DESCONTO", "GRUPO", "UNID", "UNID_VENDA", "CUSTOUNITR", "DIVISORUNID", "PRECOR"}) {
        // A field that already exists is kept, so calling this before every search adds each field
        // only once.
        if (dataSet.FindField(QLatin1String(name)) != nullptr)
            continue;
        const schema::Column& column = *products->column(QLatin1String(name));
        TFieldDef def;
        def.Name = QLatin1String(name);
        // Text columns become string fields of the column's size; every other type becomes a
        // float.
        def.DataType =
            column.type == schema::ColumnType::Text ? TFieldType::ftString : TFieldType::ftFloat;
        def.Size = column.type == schema::ColumnType::Text ? column.size : 0;
        def.ProviderFlags = 0;
        dataSet.AddField(def);
    }
}

// The fields both ways of adding an item copy from the product.
void CopyProduct(const TDataSet& product, TClientDataSet& item, const QString& unit) {
    Column(item, "LOJA").SetAsString(QString());
    CopyDiscountFields(product, item);
    Column(item, "GRUPO").SetValue(Column(product, "GRUPO").Value());
    Column(item, "UNIDADE").SetAsString(unit);
    // The item's cost is UnitCost of the product's cost and divisor, not the stored cost as it is.
    Column(item, "CUSTOUNITR")
        .SetAsFloat(UnitCost(Column(product, "CUSTOUNITR").AsFloat(),
                             Column(product, "DIVISORUNID").AsFloat()));
    Column(item, "VALUNIT").SetValue(Column(product, "PRECOR").Value());
}

// The DCB column's size in the schema, the longest code the register holds.
int DcbWidth() {
    return schema::FindTable(QStringLiteral("COMPONEN"))->column(QStringLiteral("DCB"))->size;
}

// Reads rows by index, counting from 0, without moving the current record; a closed dataset counts
// as empty, and the match is exact text.
bool AlreadyOnOrder(const TClientDataSet& items, const QString& code) {
    if (!items.Active())
        return false;
    const int column = Column(items, "CODPROD").Index();
    for (int row = 0; row < items.RecordCount(); ++row) {
        if (items.RowValue(row, column).toString() == code)
            return true;
    }
    return false;
}

}  // namespace

bool ItemSearch::EditCodProdKeyPress(QChar key, const QString& text) {
    const EntryAction action = ProductEntryAction(key, text);
    // None leaves the key to the edit.
    if (action == EntryAction::None)
        return false;
    if (action == EntryAction::Cancel) {
        CancelEntry();
        return true;
    }
    // The entry is hidden before the look-up; a refusal shows it again through
    // ReturnToProductEntry.
    view_.HideProductEntry();
    try {
        // The bool results are not used here, since each look-up restores the screen itself.
        if (action == EntryAction::LookupByCode)
            LookupComponentByDCB(text);
        else
            SearchStockByDescription(text);
    } catch (...) {
        // A look-up that fails leaves the screen as Esc does, the buttons enabled, before the
        // fault is reported.
        CancelEntry();
        throw;
    }
    return true;
}

void ItemSearch::CancelEntry() {
    // Cancel drops an unposted change to the item; it is skipped when ITENS is closed.
    if (dm2_.ITENS.Active())
        IgnoringErrors([this] { dm2_.ITENS.Cancel(); });
    dm_.Estoq.Close();
    view_.HideComponentOptionsPanel();
    view_.EnableOrderButtons();
    view_.EnableOrderFields();
    view_.HideProductEntry();
    view_.FocusItemsGrid();
}

void ItemSearch::RefuseProductAgain(const QString& code, const QString& description,
                                    void (ItemSearch::*closeEntry)()) {
    ShowMessage(QStringLiteral("O produto \"") + description +
                QStringLiteral("\" já está neste pedido. Altere a quantidade do item."));
    (this->*closeEntry)();
    dm2_.ITENS.Locate(QStringLiteral("CODPROD"), {code});
    view_.FocusItemQuantity();
}

bool ItemSearch::LookupComponentByDCB(const QString& text) {
    const QString code = text.left(kCodeWidth);
    TClientDataSet& product = dm_.COMPONEN;
    // A code longer than the register's codes cannot be one of them.
    if (code.size() > DcbWidth()) {
        ShowMessage(QStringLiteral("Código ") + code +
                    QStringLiteral(" não encontrado no Cad. de Produtos."));
        view_.ReturnToProductEntry();
        return false;
    }
    TParams params;
    params.SetValue(QStringLiteral("DCB"), code);
    // COMPONEN is closed again on every return after this open.
    ReopenDetail(product,
                 QStringLiteral("Select ") + Columns.Componen +
                     QStringLiteral(" from COMPONEN where DCB = :DCB"),
                 params);
    // The DCB is compared again as text, so only an exact match counts.
    if (product.IsEmpty() || Text(product, "DCB") != code) {
        product.Close();
        ShowMessage(QStringLiteral("Código ") + code +
                    QStringLiteral(" não encontrado no Cad. de Produtos."));
        view_.ReturnToProductEntry();
        return false;
    }
    TClientDataSet& item = dm2_.ITENS;
    // A second row of the product would take the same batch as the first, which the items'
    // key refuses: the clerk changes the quantity of the item there is.
    const QString productCode = Text(product, "CODIGO");
    if (AlreadyOnOrder(item, productCode)) {
        const QString description = Text(product, "COMPONENTE");
        product.Close();
        RefuseProductAgain(productCode, description, &ItemSearch::CancelEntry);
        return false;
    }
    // An item row with no description is filled in place; otherwise a new row is appended. Either
    // way the item is left unposted.
    if (Text(item, "DESCRICAO").isEmpty())
        item.Edit();
    else
        item.Append();
    Column(item, "CODPROD").SetValue(Column(product, "CODIGO").Value());
    Column(item, "DESCRICAO").SetValue(Column(product, "COMPONENTE").Value());
    // SaleUnit chooses between UNID_VENDA and UNID; the stock path passes UNID alone.
    CopyProduct(product, item, SaleUnit(Text(product, "UNID_VENDA"), Text(product, "UNID")));
    view_.EnableOrderButtons();
    view_.EnableOrderFields();
    view_.HideProductEntry();
    view_.FocusItemsGrid();
    product.Close();
    return true;
}

bool ItemSearch::SearchStockByDescription(const QString& text) {
    const QString name = CapitalizeProductName(text).left(kSearchWidth);
    TClientDataSet& stock = dm_.Estoq;
    // Closed first, because the product fields are added to the dataset and its source before it
    // opens.
    stock.Close();
    AddProductFields(dm_.SQLDS_Estoq);
    AddProductFields(stock);
    // Only REV products in Almoxarifado, valid after today and with stock above zero, sorted by
    // description and then by validity.
    const QString statement =
        QStringLiteral("Select ") + Columns.Estoq +
        QStringLiteral(
            " from ESTLOTE A, COMPONEN B where (A.CODIGO=B.CODIGO) AND (B.GRUPO = 'REV') and "
            "(A.LABORATORIO = 'Almoxarifado') and (Upper(A.DESCRICAO) LIKE :DESCRICAO "
            "ESCAPE '\\') and (A.VALIDADE > :HOJE) and (A.SALDOCORRENTE > 0) order by "
            "A.DESCRICAO, A.VALIDADE");
    TParams params;
    // LikeContaining builds a match-anywhere pattern, with the statement's ESCAPE character.
    params.SetValue(QStringLiteral("DESCRICAO"), LikeContaining(AnsiUpperCase(name)));
    params.SetValue(QStringLiteral("HOJE"), Today());
    try {
        ReopenDetail(stock, statement, params);
    } catch (const Exception&) {
        ShowMessage(QStringLiteral("Erro tentando executar: ") + ShownStatement(statement, params));
        view_.ReturnToProductEntry();
        return false;
    }
    if (stock.IsEmpty()) {
        ShowMessage(
            QStringLiteral("Não foi encontrado no estoque nenhum produto com a "
                           "descrição semelhante à solicitada."));
        stock.Close();
        view_.ReturnToProductEntry();
        return false;
    }
    // On success Estoq stays open for the panel's grid; BackToItems or CancelEntry closes it.
    view_.DisableOrderButtons();
    view_.ShowComponentOptionsPanel();
    return true;
}

void ItemSearch::BotEnterOpCompClick() {
    TClientDataSet& stock = dm_.Estoq;
    TClientDataSet& items = dm2_.ITENS;
    // The option is the grid's current record, which ShowDataSetInGrid keeps in step with the
    // selection.
    const QString code = Text(stock, "CODIGO");
    if (AlreadyOnOrder(items, code)) {
        RefuseProductAgain(code, Text(stock, "DESCRICAO"), &ItemSearch::BackToItems);
        return;
    }
    TParams params;
    params.SetValue(QStringLiteral("CODIGO"), code);
    params.SetValue(QStringLiteral("HOJE"), Today());
    // The batch must hold at least the quantity of the current ITENS record, read before the
    // append.
    params.SetValue(QStringLiteral("QDE"), Column(items, "QDE").AsFloat());
    params.SetValue(QStringLiteral("LOTE"), Column(stock, "LOTE").Value());
    params.SetValue(QStringLiteral("FORNECEDOR"), Column(stock, "FORNECEDOR").Value());
    TClientDataSet& batch = dm_.EstLote;
    // Looks for the chosen option's own batch and supplier, still valid, in Estoque state and
    // holding at least QDE, with the latest validity first.
    ReopenDetail(
        batch,
        QStringLiteral(
            "Select DESCRICAO, LOTE, FORNECEDOR, CODIGO, SALDOPREVISTO, SALDOCORRENTE, "
            "UNIDADE, CODIGOEAN, FABRICANTE, VALIDADE, SITUACAO, DENSIDADE, FATORCORRECAO, "
            "LABORATORIO, CONTROLADA, PRECOCUSTO, PRECOVENDA, ESTOQUECUSTO, ESTOQUEVENDA "
            "from ESTLOTE where  CODIGO = :CODIGO and VALIDADE > :HOJE and SALDOCORRENTE "
            ">= :QDE and SITUACAO = 'Estoque' and LOTE = :LOTE and FORNECEDOR = "
            ":FORNECEDOR order by VALIDADE DESC"),
        params);
    // Without a batch that covers the quantity the item still goes in, undated, with the
    // chosen option's supplier and batch.
    const bool covered = !batch.IsEmpty();
    const TDataSet& source = covered ? static_cast<const TDataSet&>(batch) : stock;
    items.Append();
    try {
        Column(items, "CODPROD").SetAsString(code);
        Column(items, "DESCRICAO").SetValue(Column(stock, "DESCRICAO").Value());
        // Only a covering batch sets DATAPROXPED, from the option's validity.
        if (covered)
            Column(items, "DATAPROXPED").SetValue(Column(stock, "VALIDADE").Value());
        CopyProduct(stock, items, Text(stock, "UNID"));
        // The maker and the batch number are filled only while still blank, and the batch number
        // also when it is a single character.
        if (Text(items, "FABRICANTE").isEmpty())
            Column(items, "FABRICANTE").SetValue(Column(source, "FORNECEDOR").Value());
        if (Text(items, "NUMLOTEMEDICAM").size() <= 1)
            Column(items, "NUMLOTEMEDICAM").SetValue(Column(source, "LOTE").Value());
        Column(items, "CONTROLADA").SetValue(Column(stock, "CONTROLADA").Value());
        items.Post();
    } catch (const Exception&) {
        // An item that cannot be completed is not left half-made in the order.
        if (items.State() != TDataSetState::dsBrowse)
            items.Cancel();
        batch.Close();
        BackToItems();
        throw;
    }
    batch.Close();
    BackToItems();
}

void ItemSearch::BotcancOpCompClick() {
    BackToItems();
}

// Unlike CancelEntry, this leaves ITENS as it is, so a posted item stays on the order.
void ItemSearch::BackToItems() {
    view_.HideProductEntry();
    dm_.Estoq.Close();
    view_.HideComponentOptionsPanel();
    view_.EnableOrderButtons();
    view_.EnableOrderFields();
    view_.FocusItemsGrid();
}

}  // namespace velkoran
