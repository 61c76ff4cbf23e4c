#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>
#include <optional>
#include <vector>

namespace velkoran {

// One item of the order as the printouts read it (ITENS of the work area).
struct PrintItem {
    QString CodProd;
    QString Descricao;
    QString Unidade;
    QString NumLoteMedicam;
    double Qde = 0;
    double ValTot = 0;
    QDate DataProxPed;  // the batch's validity; null when the item has none
};

// The work-area order with what the printouts add to it: its items in ORDEM order, the
// health unit's registration number and the printout's header and footer texts.
struct PrintOrder {
    QString Estacao;
    int NPedido = 0;
    QString TipoPedido;
    QString Nome;
    QString Fone;
    QString Medico;
    QString Paciente;
    QString FonePaciente;
    QString Convenio;
    QString RecebidoPor;
    QString Caixa;
    QString CaixaQ;
    QString Laboratorio;
    QString Obs1;
    QString Obs2;
    QDate DataPedido;
    QTime HoraPedido;
    double PrecoTotal = 0;
    double PrecoFinal = 0;
    double DescPerc = 0;
    double Desconto = 0;
    double Sinal = 0;
    double ValorRestante = 0;
    QString NPed;  // integers as text, empty when null
    QString NCF;
    int CodLivro = 0;

    std::vector<PrintItem> Items;
    // CPF of the health unit (CLIENTES of type 5 with the order's Nome and Fone); nothing
    // when there is no such unit.
    std::optional<QString> HealthUnitCpf;
    // Cabecalho to Cabecalho10 and Rodape to Rodape10 of the printout identification.
    QStringList Headers;
    QStringList Footers;
};

}  // namespace velkoran
