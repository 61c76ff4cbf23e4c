#pragma once

#include <QString>
#include <functional>

namespace velkoran {

// What the item and order searches read from the site settings and the column lists the main
// window's activation sets. Those values live above the screens; the program installs a
// source that reads them, tests install their own.
struct SearchInputs {
    QString OrderColumns;        // CamposPedidos
    QString ProductColumns;      // CamposComponen
    QString StockColumns;        // CamposEstoq
    QString FormatClientName;    // FORMATA NOME DO CLIENTE
    QString AgreementFieldText;  // TEXTO DO CAMPO DE CONVENIO
};

// Installs the source of the inputs; an empty source goes back to empty inputs.
void InstallSearchInputs(std::function<SearchInputs()> source);

// The inputs as they are now.
SearchInputs CurrentSearchInputs();

}  // namespace velkoran
