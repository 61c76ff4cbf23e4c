/*
 * Builds the preview panel's widgets at fixed positions and shows a printout in a read-only,
 * unwrapped, fixed-pitch memo. ShowLines fills the memo from a PrintLineTable and MemoLines reads
 * it back; in both, a blank first memo line comes before the table's lines. The two size buttons
 * step a point size kept in pointSize_, which starts from the memo's pixel size. An event filter
 * moves focus off the memo to "Voltar".
 */
#include "ui/print/print_preview_panel.h"

#include "platform/format_float.h"
#include "ui/print/print_line_table.h"
#include "ui/widget_builder.h"

#include <QEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include <algorithm>

namespace velkoran {

namespace {

// Worked into pointSize_: 11 * 72 / 96 = 8.25, which rounds to 8, so the first "+" gives 9 points.
constexpr int kMemoPixels = 11;
// The memo starts with this many empty lines: 50 empty strings joined by 49 newlines.
constexpr int kDesignedEmptyLines = 50;

}  // namespace

PrintPreviewPanel::PrintPreviewPanel(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("PainelImprime"));
    setGeometry(0, 0, 800, 560);
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    setAutoFillBackground(true);
    Label31 = makeLabel(this, QStringLiteral("Label31"),
                        QStringLiteral("Visualização do Pedido / Orçamento"), {16, 8, 400, 20});
    RelPed = new QPlainTextEdit(this);
    RelPed->setObjectName(QStringLiteral("RelPed"));
    RelPed->setGeometry(8, 32, 784, 476);
    RelPed->setReadOnly(true);
    // Each printout line stays on one memo line, so the fixed-pitch columns stay aligned.
    RelPed->setLineWrapMode(QPlainTextEdit::NoWrap);
    RelPed->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPixelSize(kMemoPixels);
    RelPed->setFont(font);
    RelPed->setPlainText(QStringList(kDesignedEmptyLines, QString()).join(QLatin1Char('\n')));
    // Lets eventFilter see the memo's focus events.
    RelPed->installEventFilter(this);
    // The size in points of an 11-pixel font on a 96-dot screen, as the font-size buttons count.
    pointSize_ = static_cast<int>(Round(kMemoPixels * 72.0 / 96.0));

    makeLabel(this, QStringLiteral("LabelTamanho"), QStringLiteral("Tamanho da letra:"),
              {16, 520, 110, 20});
    Tamanho = makeLabel(this, QStringLiteral("Tamanho"), QStringLiteral("10"), {128, 520, 24, 20});
    BitBtn25 =
        makeButton(this, QStringLiteral("BitBtn25"), QStringLiteral("-"), {156, 516, 30, 27});
    BitBtn26 =
        makeButton(this, QStringLiteral("BitBtn26"), QStringLiteral("+"), {190, 516, 30, 27});
    BotImprPedido = makeButton(this, QStringLiteral("BotImprPedido"), QStringLiteral("I&mprimir"),
                               {560, 516, 110, 33});
    BitBtn22 =
        makeButton(this, QStringLiteral("BitBtn22"), QStringLiteral("Voltar"), {680, 516, 110, 33});
    connect(BitBtn25, &QPushButton::clicked, this, [this] { BitBtn25Click(); });
    connect(BitBtn26, &QPushButton::clicked, this, [this] { BitBtn26Click(); });
    hide();
}

void PrintPreviewPanel::ShowLines(const PrintLineTable& table) {
    // The empty string put in front makes table line n become memo line n + 1. An empty table
    // shows a single blank line.
    RelPed->setPlainText((QStringList(QString()) + table.Lines()).join(QLatin1Char('\n')));
}

QStringList PrintPreviewPanel::MemoLines() const {
    // Splitting on '\n' keeps the blank first line, so table line n is at index n.
    return RelPed->toPlainText().split(QLatin1Char('\n'));
}

// No size below one point: a font cannot be smaller.
void PrintPreviewPanel::ChangeFontSize(int step) {
    pointSize_ = std::max(1, pointSize_ + step);
    // setPointSize replaces the pixel size the constructor set, so from here on the font is sized
    // in points.
    QFont font = RelPed->font();
    font.setPointSize(pointSize_);
    RelPed->setFont(font);
    Tamanho->setText(QString::number(pointSize_));
}

// The memo is only scrolled: the keyboard goes to "Voltar".
bool PrintPreviewPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == RelPed && event->type() == QEvent::FocusIn) {
        BitBtn22->setFocus();
    }
    return QFrame::eventFilter(watched, event);
}

}  // namespace velkoran
