/*
 * Reads and fills the order screen's prescriber editors. Any editor pointer may be null: a null
 * line edit reads as empty text, and writes to a null editor are skipped. FocusIfPossible moves
 * focus only to a control that can take it.
 */
#include "ui/prescriber/prescriber_screen.h"

#include <QComboBox>
#include <QLineEdit>

namespace velkoran {

namespace {

QString TextOf(const QLineEdit* edit) {
    return edit != nullptr ? edit->text() : QString();
}

void SetText(QComboBox* combo, const QString& text) {
    if (combo == nullptr)
        return;
    // A text missing from a non-editable combo gives index -1, which leaves the combo with nothing
    // selected. An editable combo just shows the text as typed.
    const int index = combo->findText(text);
    if (combo->isEditable()) {
        combo->setEditText(text);
    } else {
        combo->setCurrentIndex(index);
    }
}

}  // namespace

QString PrescriberScreen::CrmText() const {
    return TextOf(crm);
}

QString PrescriberScreen::NameText() const {
    return TextOf(name);
}

void PrescriberScreen::Show(const QString& crmText, const QString& nameText,
                            const QString& councilText, const QString& stateText) {
    if (crm != nullptr)
        crm->setText(crmText);
    if (name != nullptr)
        name->setText(nameText);
    SetText(council, councilText);
    SetText(state, stateText);
}

void FocusIfPossible(QWidget* control) {
    if (control != nullptr && control->isEnabled() && control->isVisible() &&
        control->focusPolicy() != Qt::NoFocus)
        control->setFocus();
}

}  // namespace velkoran
