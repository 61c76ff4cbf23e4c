#pragma once

#include "data/rules/council_choices.h"
#include "ui/prescriber/name_field.h"

#include <QString>
#include <functional>

class QComboBox;
class QLineEdit;
class QWidget;

namespace velkoran {

// The order screen's prescriber editors and the editing state the prescriber lookups and
// dialogs read: what the registration and name fields held when the clerk entered them, and
// the councils the clerk picked, and the name field's memory. The order screen keeps one for its
// life.
struct PrescriberScreen {
    QLineEdit* crm = nullptr;      // DBEditPedCRM
    QComboBox* council = nullptr;  // DBComboConselho
    QComboBox* state = nullptr;    // DBComboUFConselho
    QLineEdit* name = nullptr;     // DBEdit13

    QString crmOnEntry;  // the registration field's text when the clerk entered it
    QString savedName;   // the prescriber name when the clerk entered the name field
    CouncilChoices choices;
    NameFieldMemory nameMemory;

    // Moves the focus on from the field whose lookup opened a dialog.
    std::function<void()> focusNext;

    QString CrmText() const;
    QString NameText() const;
    // Puts the four values into the editors.
    void Show(const QString& crmText, const QString& nameText, const QString& councilText,
              const QString& stateText);
};

// Gives a control the focus when it is enabled and showing; otherwise nothing happens.
void FocusIfPossible(QWidget* control);

}  // namespace velkoran
