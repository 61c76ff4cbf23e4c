#pragma once

#include <QFrame>
#include <functional>

class QAction;
class QLineEdit;
class QMenu;

namespace velkoran {

class TClientDataSet;

// What the panel asks of the order screen that hosts it.
struct PasswordPanelHooks {
    std::function<void()> DisableOrderButtons;
    std::function<void()> EnableOrderButtons;
    std::function<void()> FocusBitBtn2;  // "Consultar &Estoque", where the focus goes afterwards
};

// The supervisor's code panel over the order screen. It has no cancel: any code followed by
// Enter closes it, and only the code of the day unlocks.
class TPainelSenha : public QFrame {
  public:
    TPainelSenha(QWidget* form, PasswordPanelHooks hooks);

    // Shows the panel with the focus on the code.
    void AskForCode();
    // Checks the typed code (Enter in Edit1).
    void CheckCode();
    // "Chave": the installation's key number.
    void Chave1Click();

    QLineEdit* Edit1 = nullptr;
    QMenu* PopupMenu3 = nullptr;
    QAction* Chave1 = nullptr;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    PasswordPanelHooks hooks_;
};

// For the guarded handlers of the order screen: true when the current order may be edited;
// otherwise the panel asks for the code and the handler skips its action.
bool OrderEditAllowed(TPainelSenha& panel, const TClientDataSet& orders);

}  // namespace velkoran
