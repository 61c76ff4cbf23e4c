#pragma once

#include <QObject>
#include <QString>
#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace velkoran {

class TDBEditBinder;
class TForm1;

// The order header's health unit, bed number, patient, order date and responsible, bound to
// the work-area order (DM2.PEDIDOS), with their entry, exit and key handlers and the
// order-date calendar. On a closed order the unit, date and responsible fields ask for the
// supervisor's code instead of acting.
class ClientHeader : public QObject {
    Q_OBJECT

  public:
    explicit ClientHeader(TForm1& form);

    QPushButton* BitBtn1 = nullptr;  // closes the calendar

    void DBEdit1Enter();
    void DBEdit1Exit();
    void DBEdit3Exit();
    void DBEdit14Enter();
    void DBEdit14Exit();
    void DBEdit18Enter();
    void DBEdit18Exit();
    void DBEdit18Click();
    void SpeedButton1Click();
    void BitBtn3Click();
    void BitBtn1Click();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void BindData();
    void ConnectHandlers();
    // The lock test, which only an open order can fail.
    bool EditAllowed();
    void LookUpUnit();
    void ShowHealthUnitDialog();
    bool DateKey(QEvent* event);
    void ResponsibleEnterKey();

    TForm1& form_;
    TDBEditBinder* nameBinder_ = nullptr;
    TDBEditBinder* patientBinder_ = nullptr;
    QString valueOnEntry_;        // the unit's name when its field was entered
    QString responsibleOnEntry_;  // what a refused responsible goes back to
    // The work area's default responsible as last seen: the login name until the field is
    // entered, then what the field held on entry.
    std::optional<QString> savedResponsible_;
};

// Builds the client fields' handlers and the delivery choice of the order screen.
void ConnectClientFields(TForm1& form);

}  // namespace velkoran
