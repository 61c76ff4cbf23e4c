#pragma once

#include <QString>
#include <functional>

namespace velkoran {

// What the health-unit dialog and the order screen's client fields read from the site settings
// and the order screen. Those values live above the screens; the program installs a source
// that reads them, tests install their own.
struct HealthUnitInputs {
    QString FormatClientName;          // FORMATA NOME DO CLIENTE
    QString MandatoryClientNamePhone;  // OBRIGATORIO NOME/TELEFONE DO CLIENTE NO PEDIDO
    QString MandatoryAttendant;        // ATENDENTE OBRIGATORIO
    // The client-register program, started to correct a unit's taxpayer number.
    QString ClientRegisterProgram;
    // The percentage the order screen's item discount last accepted; it stands in for a class
    // discount above 100.
    double LastAcceptedItemDiscount = 0;
};

// Installs the source of the inputs; an empty source goes back to empty inputs.
void InstallHealthUnitInputs(std::function<HealthUnitInputs()> source);

// The inputs as they are now.
HealthUnitInputs CurrentHealthUnitInputs();

}  // namespace velkoran
