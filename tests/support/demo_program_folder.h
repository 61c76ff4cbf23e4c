#pragma once

#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include "platform/text_file.h"

namespace velkoran::testing {

// The demo's settings: no server address (the databases are embedded) and the site's usual
// numbers.
inline const QStringList kDemoSettings = {"IP DO SERVIDOR CENTRAL.........................: ",
                                          "QDE DIAS PARA ENTREGA APOS SEXTA FEIRA.........: 3",
                                          "QDE DIAS PARA ENTREGA APOS SEG A QUI...........: 1",
                                          "LAGURA DA REQUISICAO (QDE TRACOS)..............: 40",
                                          "QDE PADRAO DE DIAS PARA PESQUISA DE PEDIDOS....: 30",
                                          "PRAZO MIN. ENTRE ATENDIMENTOS DO MESMO PACIENTE: 15"};

// Makes Folder a program folder as a clerk's machine holds it: the demo databases embedded in
// "data", a copy of Program as "velkoran" and the demo settings. False when a step fails.
inline bool MakeDemoProgramFolder(const QString& folder, const QString& program,
                                  const QString& dbtool) {
    return QProcess::execute(dbtool, {"--demo", folder + "/data"}) == 0 &&
           QFile::copy(program, folder + "/velkoran") &&
           writeLines(folder + "/VELKORAN.INI", kDemoSettings);
}

}  // namespace velkoran::testing
