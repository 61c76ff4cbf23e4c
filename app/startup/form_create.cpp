/*
 * Sets up the main window at creation: the formula column lists, the date panel's position, the
 * current user's name in the login box, an 808 by 608 size and the short date format.
 */
#include "app/startup/form_create.h"

#include "data/schema/column_lists.h"
#include "data/session/login_values.h"
#include "platform/format_settings.h"
#include "ui/form1/tform1.h"

#include <QFrame>
#include <QLineEdit>
#include <QScreen>

namespace velkoran {

void FormCreate(TForm1& form) {
    SetFormulaColumnLists();
    form.orderDate.Painel_Data_Pedido->move(8, 80);
    form.login.EditNome->setText(CurrentUserName);
    form.resize(808, 608);
    processFormatSettings().shortDateFormat = QStringLiteral("dd/mm/yyyy");
    // The window is centred on its screen's available area; with no screen it stays where it was.
    if (const QScreen* screen = form.screen()) {
        QRect frame = form.frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        form.move(frame.topLeft());
    }
}

}  // namespace velkoran
