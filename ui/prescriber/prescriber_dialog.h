#pragma once

#include <QDialog>
#include <QString>
#include <vector>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace velkoran {

class TDBEditBinder;
class TDM;
class TDM2;
struct PrescriberScreen;

// Names and captions that tell the twin dialogs apart.
struct PrescriberDialogDesign {
    const char* formName;
    const char* caption;
    const char* gridName;
    const char* enterName;
    const char* cancelName;
    const char* insertName;
    const char* panelName;
    const char* panelCaption;
    const char* attendantCaption;
};

// The prescriber dialogs' common part: a grid over MEDICOS (filled and positioned by the
// lookup that opens the dialog) from which the clerk chooses the prescriber of the current
// work-area order, or registers a new one in the registration panel. The chosen prescriber is
// written into DM2.PEDIDOS and shown in the order screen's prescriber editors.
class TPrescriberDialog : public QDialog {
    Q_OBJECT

  public:
    ~TPrescriberDialog() override;

    QTableView* Grade = nullptr;
    QPushButton* BotEnter = nullptr;
    QPushButton* BotCancProc = nullptr;
    QPushButton* BotInsert = nullptr;

    QFrame* PainelCad = nullptr;
    QLineEdit* EditNome = nullptr;
    QLineEdit* EditCRM = nullptr;
    QLineEdit* EditEspecialidade = nullptr;
    QComboBox* ComboConselho = nullptr;
    QComboBox* ComboUF = nullptr;
    QLineEdit* EditEndereco = nullptr;
    QLineEdit* EditObservacao = nullptr;
    QLineEdit* EditAtendente = nullptr;
    QPushButton* BotOk = nullptr;
    QPushButton* BotCancela = nullptr;

    // "Enter": the current row becomes the order's prescriber and the dialog closes.
    void Choose();
    // "Esc": the dialog closes, the order gets back what the clerk's typing had replaced.
    void CancelChoice();
    // "Insert": a new row of MEDICOS in the registration panel.
    void Register();
    // Leaving the panel's registration number: a number already registered under another
    // name is refused; under the same name the existing row is taken instead of a new one.
    void LeaveNumber();
    // "OK": a complete new row is saved and chosen; otherwise the clerk is told what is
    // missing (or why the save failed) and the panel stays open with what was typed.
    void RegisterOk();
    // "Cancela": the new row is dropped and the grid comes back.
    void RegisterCancel();

  protected:
    TPrescriberDialog(const PrescriberDialogDesign& design, TDM& dm, TDM2& dm2,
                      PrescriberScreen& screen, QWidget* parent);

    // The appended row's first values and the control that takes the focus.
    virtual void StartNewRow() = 0;
    // The name a registered number must belong to.
    virtual QString NameForNumber() const = 0;
    // What cancelling gives back to the order and its editors.
    virtual void RestoreOrder() = 0;
    // The last values of the new row, before it is saved.
    virtual void CompleteNewRow() {}

    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    TDM& dm_;
    TDM2& dm2_;
    PrescriberScreen& screen_;
    TDBEditBinder* crmBinder_ = nullptr;
    std::vector<TDBEditBinder*> editBinders_;
    QLabel* attendantLabel_ = nullptr;

  private:
    void BuildGrid(const PrescriberDialogDesign& design);
    void BuildPanel(const PrescriberDialogDesign& design);
    void HidePanel();
    bool Registering() const;
    // The panel's texts into the new row.
    void UpdateNewRow();
    // Captions of the required fields that are empty or hold one to three blanks.
    QStringList MissingFields() const;
};

}  // namespace velkoran
