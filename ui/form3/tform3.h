#pragma once

#include "ui/form3/health_unit_data.h"

#include <QDialog>
#include <memory>

class QAbstractButton;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QToolButton;

namespace velkoran {

class TDataSetTableModel;
class TDBEditBinder;
class TDBNavigatorBinder;

// The health-unit and patient dialog: the clerk names the health unit of the current
// work-area order (DM2.PEDIDOS) and its patient, picks the unit from the list of registered
// units (DM.CLIENTES), searches it by telephone or registers a new one. The chosen unit's data
// and agreement go into the order. It is created at start-up, after the main window, and is
// shown modally by the order screen; each showing runs the activation look-up.
class TForm3 : public QDialog {
    Q_OBJECT

  public:
    explicit TForm3(QWidget* parent = nullptr);
    ~TForm3() override;

    // Bound to the order.
    QLineEdit* DBEdit9 = nullptr;   // health unit's name
    QLineEdit* DBEdit12 = nullptr;  // its telephone
    QLineEdit* DBEdit2 = nullptr;   // patient
    QLineEdit* DBEdit3 = nullptr;   // patient's telephone
    // Bound to the current health unit.
    QLineEdit* DBEdit1 = nullptr;  // its taxpayer number (read-only)
    QLabel* DBText1 = nullptr;     // its name
    QToolButton* DBNavigator1 = nullptr;
    QPushButton* FechPedidos = nullptr;  // "Voltar"
    QPushButton* BotCadastro = nullptr;

    // The list of health units.
    QFrame* PainelCliProcura = nullptr;
    QTableView* GradeClientes = nullptr;
    QPushButton* BotCliF1 = nullptr;
    QPushButton* BotCliEnter = nullptr;
    QPushButton* BotCliEsc = nullptr;
    QPushButton* BotCliInsert = nullptr;

    // A new health unit.
    QFrame* PainelResumoCliente = nullptr;
    QLineEdit* Nome = nullptr;
    QLineEdit* Fone = nullptr;
    QLineEdit* ENDERECO = nullptr;
    QLineEdit* COMPLEMENTO = nullptr;
    QLineEdit* CEP = nullptr;
    QLineEdit* E_MAIL = nullptr;
    QLineEdit* DBEdit4 = nullptr;  // its taxpayer number
    QPushButton* BotOkCli = nullptr;
    QPushButton* BotCancCli = nullptr;

    // The search by telephone.
    QFrame* PainelPesqFone = nullptr;
    QLineEdit* EditFone = nullptr;
    QPushButton* BotLocalizar = nullptr;

    // What the dialog left for the order screen.
    HealthUnitValues Values;

    // Shown modally by the order screen, with "Enter - Confirma" as the default button and
    // "Voltar" taking Esc.
    void ShowForOrder();

    // The button Esc clicks; nullptr while the list takes Esc itself.
    QAbstractButton* CancelButton() const { return cancelButton_; }

    void Verifica_Cliente();
    void FormActivate();
    // The look-up of the typed name, as on activation.
    void NameLookup();

    void BotCliEnterClick();   // choose the current unit
    void BotCliEscClick();     // leave the list
    void BotCliInsertClick();  // register a new unit
    void BotCliF1Click();      // search by telephone
    void BotOkCliClick();
    void BotCancCliClick();
    void BotLocalizarClick();
    void ClosePhoneSearch();
    void BotCadastroClick();
    void FechPedidosClick();

    void DBEdit9Enter();
    void DBEdit9Exit();
    void DBEdit1Exit();
    void DBEdit4Exit();

  protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

  private:
    void BuildControls();
    void BuildListPanel();
    void BuildNewUnitPanel();
    void BuildPhonePanel();
    void BindData();
    void WatchKeys();
    void ShowClientName();
    void ShowListColumns();
    void SetListEnabled(bool enabled);
    void WriteTypedName();
    QString PhoneForNewUnit() const;
    QString OrderText(const char* column) const;
    void StartClientRegister();
    void Focus(QWidget* widget);

    QAbstractButton* cancelButton_ = nullptr;
    std::unique_ptr<TDataSetTableModel> listModel_;
    TDBEditBinder* nameBinder_ = nullptr;
    TDBNavigatorBinder* navigator_ = nullptr;
    int clientObserver_ = 0;
    QString nameOnEntry_;  // what the list's Esc puts back
    bool lookingUp_ = false;
};

// The window the start-up created, while it exists.
extern TForm3* Form3;

}  // namespace velkoran
