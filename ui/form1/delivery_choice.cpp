/*
 * Lays out the delivery-place widgets of the order screen and keeps them in step with the
 * work-area order. The constructor places the heading and three raised labels, paints them, hides
 * the two choices and starts Timer2. The event filter turns left-button releases on those labels
 * into their click handlers. A click on PainelEntrega shows the choices until Timer2's next tick
 * hides them. A choice, taken only while the order is open, writes CODENTREGA, flags the work area
 * as changed and repaints PainelEntrega.
 */
#include "ui/form1/delivery_choice.h"

#include "data/modules/tdm2.h"
#include "data/rules/work_area_state.h"
#include "platform/prompts.h"
#include "ui/widget_builder.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPalette>
#include <QTimer>

namespace velkoran {

namespace {

const QString kAtHealthUnit = QStringLiteral("US");

// clBtnFace follows the system palette role given. Any other colour is read as bytes, low byte
// red, then green, then blue: 0x0000FF gives (255, 0, 0).
QColor ToQColor(TColor colour, QPalette::ColorRole systemRole) {
    if (colour == clBtnFace)
        return QApplication::palette().color(systemRole);
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

QLabel* ClickablePanel(QWidget* form, const QString& name, const QString& caption,
                       const QRect& geometry) {
    QLabel* label = makeLabel(form, name, caption, geometry);
    label->setAlignment(Qt::AlignCenter);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Raised);
    label->setAutoFillBackground(true);
    return label;
}

// The order is open when its station can be read.
bool OrderOpen() {
    // A missing DM2, an inactive or empty order, or a blank ESTACAO all count as not open, and the
    // clerk is told to create an order first.
    const TClientDataSet* orders = DM2 != nullptr ? &DM2->PEDIDOS : nullptr;
    if (orders != nullptr && orders->Active() && !orders->IsEmpty() &&
        !orders->FieldByName(QStringLiteral("ESTACAO")).AsString().left(2).isEmpty())
        return true;
    ShowMessage(
        QStringLiteral("Primeiro crie um novo pedido, depois volte aqui e tente novamente."));
    return false;
}

}  // namespace

// Only an exact "US" matches, so an empty place or "FA" gets the pharmacy look.
DeliveryLook DeliveryLookFor(const QString& place) {
    if (place == kAtHealthUnit)
        return {QStringLiteral("Na Unid. de Saúde"), clGreen, clWhite};
    return {QStringLiteral("Entrega na Farmácia"), clBtnFace, clNavy};
}

DeliveryChoice::DeliveryChoice(QWidget* form) : QObject(form) {
    // Wider than its place: centred, the heading loses dashes, not words.
    makeLabel(form, QStringLiteral("LabelLocalEntrega"),
              QStringLiteral("------------------ Local de Entrega -----------------"),
              {632, 256, 164, 17})
        ->setAlignment(Qt::AlignCenter);
    PainelEntrega = ClickablePanel(form, QStringLiteral("PainelEntrega"), {}, {632, 274, 164, 30});
    BotLoja = ClickablePanel(form, QStringLiteral("BotLoja"), QStringLiteral("Na Farmácia"),
                             {632, 306, 164, 30});
    BotDomicilio = ClickablePanel(form, QStringLiteral("BotDomicilio"),
                                  QStringLiteral("Na Unid. de Saúde"), {632, 338, 164, 30});
    // PainelEntrega shows the pharmacy look until ShowPlace or a choice repaints it.
    Paint(PainelEntrega, DeliveryLookFor(QString()));
    // BotLoja keeps its own shorter caption in the pharmacy colours, instead of the panel's
    // caption.
    Paint(BotLoja, {BotLoja->text(), clBtnFace, clNavy});
    Paint(BotDomicilio, DeliveryLookFor(kAtHealthUnit));
    ShowChoices(false);
    for (QLabel* label : {PainelEntrega, BotLoja, BotDomicilio})
        label->installEventFilter(this);
    // Started here, the timer's first tick, a second later, stops it; the choices are already
    // hidden by then.
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(1000);
    connect(Timer2, &QTimer::timeout, this, [this] { Timer2Timer(); });
    Timer2->start();
}

void DeliveryChoice::Paint(QLabel* label, const DeliveryLook& look) {
    label->setText(look.caption);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, ToQColor(look.background, QPalette::Button));
    palette.setColor(QPalette::WindowText, ToQColor(look.font, QPalette::ButtonText));
    label->setPalette(palette);
}

void DeliveryChoice::ShowChoices(bool visible) {
    BotLoja->setVisible(visible);
    BotDomicilio->setVisible(visible);
}

void DeliveryChoice::ShowPlace(bool atHealthUnit) {
    Paint(PainelEntrega, DeliveryLookFor(atHealthUnit ? kAtHealthUnit : QString()));
}

void DeliveryChoice::PainelEntregaClick() {
    if (!OrderOpen())
        return;
    ShowChoices(true);
    // Restarting gives the choices a full second from this click, even if the timer was already
    // running.
    Timer2->start();
}

void DeliveryChoice::Timer2Timer() {
    Timer2->stop();
    ShowChoices(false);
}

void DeliveryChoice::Choose(const char* place) {
    if (!OrderOpen())
        return;
    // The order is put in edit and left there unposted, so the change is saved with the rest of
    // the order.
    WorkArea().OrderChanged = true;
    WorkArea().HeaderChanged = true;
    TClientDataSet& order = DM2->PEDIDOS;
    order.Edit();
    order.FieldByName(QStringLiteral("CODENTREGA")).SetAsString(QLatin1String(place));
    Paint(PainelEntrega, DeliveryLookFor(QLatin1String(place)));
    ShowChoices(false);
}

void DeliveryChoice::BotLojaClick() {
    Choose("FA");
}

void DeliveryChoice::BotDomicilioClick() {
    Choose("US");
}

bool DeliveryChoice::eventFilter(QObject* watched, QEvent* event) {
    // Only left-button releases are taken. Every other event goes on to the label untouched.
    if (event->type() != QEvent::MouseButtonRelease ||
        static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
        return QObject::eventFilter(watched, event);
    if (watched == PainelEntrega)
        PainelEntregaClick();
    else if (watched == BotLoja)
        BotLojaClick();
    else if (watched == BotDomicilio)
        BotDomicilioClick();
    // Swallowed so the label does no further handling of the click.
    return true;
}

}  // namespace velkoran
