#pragma once

#include <QString>

namespace velkoran {

class TClientDataSet;

// "PedidoAnt.txt" in the station's work folder on the central server's share carries the
// health unit and the prescriber of the last order posted into the next one: NOME, CRM,
// MEDICO, CONSELHOPROFISSIONAL and UFCONSELHO, one a line.

// "\\server\share\Interfac<station>\PedidoAnt.txt", cut at 88 characters as the system does.
QString PreviousOrderSharePath();

// Copies the lines there are into the order's columns; a missing or short file leaves the
// remaining columns as they are.
void ReadPreviousOrder(TClientDataSet& order);

// False when the file could not be written.
bool WritePreviousOrder(const TClientDataSet& order);

}  // namespace velkoran
