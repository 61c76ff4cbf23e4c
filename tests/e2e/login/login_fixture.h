#pragma once

#include "tests/integration/startup/startup_fixture.h"

#include <QVariant>
#include <vector>

class QWidget;

namespace velkoran::testing {

// The program started on the demo databases and shown on its login panel. The demo users are
// MARIA (password 1234, station 01), JOAO (4321, station 02, marked in use) and PEDRO (1111,
// without the right to this module and without a station).
class LoginTest : public StartupTest {
  protected:
    void StartAtLoginPanel();
    // Types the name and the password as a user does: each followed by Enter.
    void TypeLogin(const QString& name, const QString& password);
    static void PressKey(QWidget* widget, Qt::Key key);

    // A value of the first row the query gives on the central or the interface database.
    QVariant Central(const QString& sql, const std::vector<QVariant>& values = {}) const;
    QVariant Interface(const QString& sql, const std::vector<QVariant>& values = {}) const;
    void UpdateCentral(const QString& sql, const std::vector<QVariant>& values) const;
    void UpdateInterface(const QString& sql, const std::vector<QVariant>& values) const;
    QString Station(const char* column, const QString& station) const;

    // Posts the current item and gives the order shown the demo's health unit, patient and
    // prescriber, all the close asks of it.
    static void FillCloseableOrder();

    // Adds a work-area order of the seller.
    void AddWorkAreaOrder(const QString& station, int number, const QString& seller,
                          const QString& type, const QString& vetf, const QVariant& imported);

    // A file of the work folder of the station, as bytes; empty when it does not exist.
    QByteArray WorkFile(const QString& station, const QString& name) const;

    // For a table of cases, each on the program started afresh on the demo databases: the next
    // case begins, and the messages shown since the case began.
    void NextCase();
    QStringList Messages() const;

  private:
    qsizetype shownBefore_ = 0;
};

}  // namespace velkoran::testing
