#include "ui/form1/tform1.h"

#include "data/modules/tdm.h"
#include "data/modules/tdm2.h"
#include "framework/db_controls.h"
#include "platform/exceptions.h"
#include "ui/data_source_watch.h"
#include "ui/edit_lock/password_panel.h"
#include "ui/focus_handlers.h"
#include "ui/form1/client_header.h"
#include "ui/form1/items_grid.h"
#include "ui/form1/open_order.h"
#include "ui/form1/order_close.h"
#include "ui/form1/order_state.h"
#include "ui/form1/order_type_combo.h"
#include "ui/form1/order_type_keys.h"
#include "ui/form1/prescriber_fields.h"
#include "ui/form1/product_batches.h"
#include "ui/form1/search_panels.h"
#include "ui/search/small_panels.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>

namespace velkoran {

TForm1* Form1 = nullptr;

TForm1::TForm1(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral(" VELKORAN  -  Dispensação de Medicamentos - versão 2014"));
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("ClientArea"));
    setCentralWidget(client);
    // Created in the order of the design, so that later panels lie over earlier ones.
    order = buildOrderPanel(client);
    buttons = buildOrderButtons(client);
    orderDate = buildOrderDatePanel(client);
    password =
        new TPainelSenha(client, PasswordPanelHooks{[this] { DisableOrderButtons(); },
                                                    [this] { EnableOrderButtons(); },
                                                    [this] { buttons.BitBtn2->setFocus(); }});
    stock = buildStockPanel(client, *DM, *DM2);
    search = OrderSearchPanel(client, *DM, *DM2, stock.Painel_Estoque);
    productEntry = buildProductEntryPanel(client);
    insufficientStock = new InsufficientStockPanel(client);
    insufficientStock->hide();
    print = new PrintScreen(client, buttons.BotMontarOM, buttons.ImprimirPedido, buttons.BitBtn2,
                            stock.Painel_Estoque, insufficientStock);
    closingWait = buildClosingWaitPanel(client);
    reversalWait = buildReversalWaitPanel(client);
    login = buildLoginPanel(client);
    // Until the login panel shows, Esc leaves the program as "Sai&r" does. Nothing of the
    // order screen can be used before a login, whatever stops the start-up before it.
    cancelButton_ = buttons.FechPedidos;
    DisableOrderButtons();
    DisableOrderFields();
    buttons.FechPedidos->setEnabled(true);

    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, &TForm1::clickCancelButton);
    connect(buttons.BotAddItem, &QPushButton::clicked, this, [this] { OpenNewOrder(*this); });
    connect(buttons.BitBtn2, &QPushButton::clicked, this, [this] { ConsultStock(*this); });
    ConnectOrderTypeKeys(*this);
    ConnectOrderTypeChange(*this);
    ConnectOrderClose(*this);
    searchPanels = ConnectSearchPanels(*this);
    print->BeforeImport = [this] {
        DisableOrderButtons();
        DisableOrderFields();
    };
    print->AfterImport = [this] {
        searchPanels->HideProductEntry();
        EnableOrderButtons();
        EnableOrderFields();
        searchPanels->FocusItemsGrid();
    };
    ConnectItemsGrid(*this);
    if (DM2 != nullptr) {
        bindOrderNavigator(order, DM2->DS_PEDIDOS);
        // Owned by the window, so that it goes with the other helpers before the controls.
        new DataSourceWatch(this, DM2->DS_PEDIDOS, [this] { ShowOpenOrderCount(*this); });
    }
    ConnectClientFields(*this);
    ConnectPrescriberFields(*this);
    FocusWindowWhenPanelsHide(this, client);
}

TForm1::~TForm1() {
    // The helpers that watch the window's controls and reach into the window go first: the
    // controls are destroyed after the window's own members, and still send them events then.
    // The window's layout stays: the main window's own destructor still uses it.
    const QObjectList helpers = children();
    for (QObject* helper : helpers) {
        if (!helper->isWidgetType() && qobject_cast<QLayout*>(helper) == nullptr)
            delete helper;
    }
}

void TForm1::SetOrderButtonsEnabled(bool enabled) {
    for (QWidget* control : std::initializer_list<QWidget*>{
             buttons.BotAddItem, order.DBNavigator2, buttons.BitBtn5, buttons.FechPedidos,
             buttons.BitBtn7, buttons.ImprimirPedido, buttons.BitBtn2, buttons.BotMontarOM}) {
        control->setEnabled(enabled);
    }
}

void TForm1::SetOrderFieldsEnabled(bool enabled) {
    for (QWidget* control : std::initializer_list<QWidget*>{
             order.DBComboBox5, order.DBGridItens, order.DBEditPedCRM, order.DBComboConselho,
             order.DBComboUFConselho, order.DBEdit13, order.DBEdit14, order.DBEdit18}) {
        control->setEnabled(enabled);
    }
}

bool TForm1::OrderEditAllowed() {
    return velkoran::OrderEditAllowed(*password, DM2->PEDIDOS);
}

void TForm1::SetCancelButton(QAbstractButton* button) {
    cancelButton_ = button;
}

void TForm1::clickCancelButton() {
    if (cancelButton_ != nullptr && cancelButton_->isVisible() && cancelButton_->isEnabled()) {
        cancelButton_->click();
    }
}

void TForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (shown_) {
        return;
    }
    shown_ = true;
    if (OnShow) {
        OnShow();
    }
}

bool TForm1::event(QEvent* event) {
    const bool handled = QMainWindow::event(event);
    if (event->type() == QEvent::WindowDeactivate) {
        // The window that takes over is already the active one: a window of the program when
        // a dialog or message box opens, none when another program takes over.
        activatedByProgram_ = QApplication::activeWindow() != nullptr;
    } else if (event->type() == QEvent::WindowActivate && activatedByProgram_ && OnActivate) {
        OnActivate();
    }
    return handled;
}

void TForm1::closeEvent(QCloseEvent* event) {
    CommitFocusedEditor();
    if (OnClose) {
        OnClose();
    }
    event->accept();
}

void TForm1::CommitFocusedEditor() {
    // The text being typed into a field of the order is part of what the close keeps; a text
    // the field cannot take is given up, as the window closes all the same.
    if (QWidget* focused = QApplication::focusWidget()) {
        if (auto* binder =
                focused->findChild<TDBEditBinder*>(QString(), Qt::FindDirectChildrenOnly)) {
            try {
                binder->UpdateRecord();
            } catch (const Exception&) {
            }
        }
    }
    CommitTypedItemValue(*this);
}

}  // namespace velkoran
