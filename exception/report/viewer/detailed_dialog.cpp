/*
 * Builds the detailed report dialog. It shows a message beside an error icon and a row of buttons,
 * with optional check boxes and a support link below them, and when expanded it adds a tab bar
 * over one page of the report. The constructor picks the pages from the log option bits, creates
 * and connects every widget, then opens the start page and either expands or collapses. Only one
 * page widget exists at a time, because CreatePage deletes the old one before building the new
 * tab's text view or list. LayOut places every child by hand from the client rectangle, so each
 * change of state, page or size ends in a call to it.
 */
#include "exception/report/viewer/detailed_dialog.h"

#include <QDesktopServices>
#include <QFontDatabase>
#include <QPainter>
#include <QStyle>
#include <QTextEdit>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

#include "exception/base/options/option_bits.h"
#include "exception/report/rtf_pages/rtf_pages.h"
#include "exception/report/text/cpu_layout.h"
#include "exception/report/viewer/dialog_geometry.h"
#include "exception/report/viewer/report_list_view.h"
#include "exception/report/viewer/rtf_reader.h"
#include "exception/report/viewer/viewer_text.h"
#include "exception/report/viewer_channel/jump_to_source.h"

namespace zivovaduv {

namespace {

// Height in pixels of each button in the bottom row; LayOut gives all four buttons the same width,
// buttonWidth_.
constexpr int kButtonHeight = 25;

// Fixed-pitch system font at 8 points for the text pages; CreatePage also derives the RTF font's
// half-points and its second-column tab stop from it.
QFont PageFont() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(8);
    return font;
}

// Any page other than CallStack and Modules gets the eight process columns, so this gives a
// sensible answer only for the three list pages.
std::vector<TListColumn> ListColumns(const TViewerShowRequest& request, TDetailsPage page) {
    const Qt::Alignment left = Qt::AlignLeft;
    const Qt::Alignment right = Qt::AlignRight;
    auto text = [&](int number) { return RequestText(request, number); };
    switch (page) {
        case TDetailsPage::CallStack:
            return {{text(92), "Col0", 89, left},  {text(93), "Col1", 92, left},
                    {text(94), "Col2", 126, left}, {text(95), "Col3", 126, left},
                    {text(96), "Col4", 200, left}, {text(97), "Col5", 61, right}};
        case TDetailsPage::Modules:
            return {{text(126), "ColMod0", 80, left},  {text(127), "ColMod1", 96, left},
                    {text(128), "ColMod2", 175, left}, {text(129), "ColMod3", 50, right},
                    {text(130), "ColMod4", 54, right}, {text(131), "ColMod6", 80, left},
                    {text(132), "ColMod5", 712, left}};
        default:
            return {{text(133), "ColPro0", 48, left},  {text(134), "ColPro1", 134, left},
                    {text(135), "ColPro2", 232, left}, {text(136), "ColPro3", 56, right},
                    {text(137), "ColPro4", 57, right}, {text(138), "ColPro5", 47, right},
                    {text(139), "ColPro6", 52, right}, {text(140), "ColPro7", 330, left}};
    }
}

// Activating a call-stack row with a line asks the development environment to open it.
void JumpToSource(const TViewerRow& row) {
    // Columns 2 to 5 must be present; a shorter row sends nothing. Column 6, when present, is read
    // as a decimal number.
    if (row.Texts.size() < 6) {
        return;
    }
    auto trimmed = [&](std::size_t column) {
        return FromLibraryText(row.Texts[column]).trimmed().toStdString();
    };
    TJumpToSource jump;
    jump.Unit = trimmed(2);
    jump.ClassName = trimmed(3);
    jump.Procedure = trimmed(4);
    // ParseCallStackLine splits the text of column 5 into the line and the offset.
    ParseCallStackLine(trimmed(5), jump.Line, jump.Offset);
    if (row.Texts.size() > 6) {
        // strtoull stops at the first non-digit, so text that does not start with digits gives a
        // link time of 0.
        jump.LinkTime = std::strtoull(row.Texts[6].c_str(), nullptr, 10);
    }
    SendJumpToSource(BuildJumpToSourceRecord(jump));
}

}  // namespace

// onCustomButton runs when the custom button is clicked, and the dialog finishes only when it
// returns true; an empty function leaves the dialog open.
TDetailedDialog::TDetailedDialog(const TViewerShowRequest& request,
                                 std::function<bool()> onCustomButton, QWidget* parent)
    : TReportDialog(request, true, parent), onCustomButton_(std::move(onCustomButton)) {
    const TViewerShowHead& head = request.Head;
    setWindowTitle(RequestText(request, 3));
    message_ = new QLabel(this);
    message_->setObjectName("ctl101");
    QFont bold = font();
    bold.setBold(true);
    message_->setFont(bold);
    message_->setWordWrap(true);
    message_->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // General and CallStack are always present, and the other pages come in pairs only with their
    // log bit. Tab index and page kind can therefore differ: with only kLogAssemblerAndCPU set,
    // tab 2 is Assembler.
    pages_ = {TDetailsPage::General, TDetailsPage::CallStack};
    if ((head.LogOptions & kLogModulesAndProcesses) != 0) {
        pages_.insert(pages_.end(), {TDetailsPage::Modules, TDetailsPage::Processes});
    }
    if ((head.LogOptions & kLogAssemblerAndCPU) != 0) {
        pages_.insert(pages_.end(), {TDetailsPage::Assembler, TDetailsPage::CPU});
    }
    tabs_ = new QTabBar(this);
    tabs_->setObjectName("ctl1000");
    // Indexed by the enum's value, so this array must follow the order of TDetailsPage: General
    // gets text 5 and CPU text 15.
    static constexpr int kCaptions[] = {5, 7, 9, 11, 13, 15};
    for (TDetailsPage page : pages_) {
        tabs_->addTab(RequestText(request, kCaptions[static_cast<int>(page)]));
    }

    auto button = [this](const char* name, int text) {
        auto* created = new QPushButton(RequestText(request_, text), this);
        created->setObjectName(name);
        return created;
    };
    ok_ = button("ctl2", 17);
    // A TerminateAction of 1 picks text 18, and any other value picks 19; a value of 0 also hides
    // the button two lines below.
    terminate_ = button("ctl3", head.TerminateAction == 1 ? 18 : 19);
    details_ = new QPushButton(this);
    details_->setObjectName("ctl4");
    custom_ = button("ctl5", 21);
    ok_->setDefault(true);
    terminate_->setVisible(head.TerminateAction != 0 && head.ShowTerminate != 0);
    custom_->setVisible((head.DialogOptions & kDialogShowCustomButton) != 0);
    details_->setVisible((head.DialogOptions & kDialogShowDetails) != 0 ||
                         head.RepeatedShowing != 0);
    // buttonWidth_ starts at 75 and grows to the widest of these four texts plus one "O" of
    // margin. The details button's text is not measured.
    for (int text : {17, 18, 19, 21}) {
        buttonWidth_ = std::max(buttonWidth_,
                                fontMetrics().horizontalAdvance(RequestText(request, text) + "O"));
    }

    auto checkBox = [this](const char* name, int text) {
        auto* created = new QCheckBox(RequestText(request_, text), this);
        created->setObjectName(name);
        return created;
    };
    send_ = checkBox("ctl3000", 22);
    screenshot_ = checkBox("ctl4000", 23);
    copy_ = checkBox("ctl5000", 24);
    // The screenshot box is shown only together with the send box, and only when both its dialog
    // bit and its attach bit are set.
    const bool sendShown = (head.DialogOptions & kDialogShowSend) != 0 && head.SendOffered != 0;
    send_->setVisible(sendShown);
    screenshot_->setVisible(sendShown && (head.DialogOptions & kDialogShowScreenshot) != 0 &&
                            (head.AttachOptions & kAttachScreenshot) != 0);
    copy_->setVisible((head.DialogOptions & kDialogShowCopyToClipboard) != 0);
    // A box starts ticked only when its dialog option and the matching head field are both set.
    send_->setChecked((head.DialogOptions & kDialogSendTicked) != 0 && head.SendChosen != 0);
    screenshot_->setChecked((head.DialogOptions & kDialogScreenshotTicked) != 0 &&
                            head.AttachScreenshot != 0);
    // The screenshot box stays enabled exactly while send is ticked, both at the start and through
    // the toggled connection below.
    screenshot_->setEnabled(send_->isChecked());
    connect(send_, &QCheckBox::toggled, screenshot_, &QCheckBox::setEnabled);

    support_ = new QLabel(this);
    support_->setObjectName("support");
    // A support URL that is empty after trimming hides the link. Both the URL and the link text
    // are HTML-escaped before being put into the anchor.
    const QString url = FromLibraryText(request.Text(kFieldSupportURL)).trimmed();
    support_->setVisible(!url.isEmpty());
    support_->setText("<a href=\"" + url.toHtmlEscaped() + "\" style=\"color:#000080\"><b>" +
                      RequestText(request, 25).toHtmlEscaped() + "</b></a>");
    // Clearing the stay-on-top flag lets the opened URL come in front of the dialog. Changing a
    // window flag hides a Qt widget, which is why show() has to follow.
    connect(support_, &QLabel::linkActivated, this, [this](const QString& link) {
        setWindowFlag(Qt::WindowStaysOnTopHint, false);
        show();
        QDesktopServices::openUrl(QUrl(link));
    });

    // OK and Terminate both finish with 0; Terminate marks TerminateRequested in the outcome
    // first.
    connect(ok_, &QPushButton::clicked, this, [this] { Finish(0); });
    connect(terminate_, &QPushButton::clicked, this, [this] {
        outcome_.Head.TerminateRequested = 1;
        Finish(0);
    });
    connect(details_, &QPushButton::clicked, this, &TDetailedDialog::ToggleDetails);
    connect(custom_, &QPushButton::clicked, this, [this] {
        if (onCustomButton_ && onCustomButton_()) {
            Finish(0);
        }
    });
    // Every change of tab rebuilds the page, and an index of -1 only deletes the old one.
    connect(tabs_, &QTabBar::currentChanged, this, &TDetailedDialog::CreatePage);

    // DetailsStartPage is capped at 5 (CPU), and a start page that is not among pages_ falls back
    // to tab 0. A new tab bar is already on tab 0, so setting it would emit no currentChanged;
    // CreatePage is therefore called directly in that case.
    const auto start = static_cast<TDetailsPage>(std::min<int>(head.DetailsStartPage, 5));
    const auto found = std::find(pages_.begin(), pages_.end(), start);
    const int startTab = found == pages_.end() ? 0 : static_cast<int>(found - pages_.begin());
    if (startTab == 0) {
        CreatePage(0);
    } else {
        tabs_->setCurrentIndex(startTab);
    }
    ok_->setFocus();
    // The dialog opens expanded when the option asks for it or when this is a repeated showing.
    if ((head.DialogOptions & kDialogDetailsExpanded) != 0 || head.RepeatedShowing != 0) {
        Expand();
    } else {
        Collapse();
    }
}

// Extra height below the button row for the check boxes and the support link. It is 0 when none of
// them is visible. It is 34 when send and screenshot, or copy and support, are both visible, and
// 20 otherwise.
int TDetailedDialog::BottomStrip() const {
    const bool send = !send_->isHidden();
    const bool screenshot = !screenshot_->isHidden();
    const bool copy = !copy_->isHidden();
    const bool support = !support_->isHidden();
    if (!send && !screenshot && !copy && !support) {
        return 0;
    }
    return (send && screenshot) || (copy && support) ? 34 : 20;
}

// Every path starts by deleting the old page, so a negative tab leaves no page at all.
void TDetailedDialog::CreatePage(int tab) {
    delete page_;
    page_ = nullptr;
    if (tab < 0) {
        return;
    }
    // tab indexes pages_, which holds the page kind for each tab position.
    const TDetailsPage kind = pages_[static_cast<std::size_t>(tab)];
    // Indexed like kCaptions in the constructor, with the number after each tab caption.
    static constexpr int kSectionCaptions[] = {6, 8, 10, 12, 14, 16};
    page_ = new QWidget(this);
    auto* layout = new QVBoxLayout(page_);
    layout->setContentsMargins(3, 2, 5, 4);
    auto* caption =
        new QLabel(RequestText(request_, kSectionCaptions[static_cast<int>(kind)]), page_);
    caption->setObjectName("ctl102");
    layout->addWidget(caption);
    if (kind == TDetailsPage::General || kind == TDetailsPage::Assembler ||
        kind == TDetailsPage::CPU) {
        auto* text = new QTextEdit(page_);
        text->setObjectName("ctl103");
        text->setReadOnly(true);
        text->setLineWrapMode(QTextEdit::NoWrap);
        text->setStyleSheet("QTextEdit { background: white; }");
        const QFont font = PageFont();
        text->document()->setDefaultFont(font);
        TRTFPageFont pageFont;
        pageFont.Name = font.family().toStdString();
        pageFont.HalfPoints = font.pointSize() * 2;
        // The tab stop is the pixel width of kSecondColumn dashes times 15, the number of twips in
        // one pixel at 96 DPI (1440 / 96).
        pageFont.ColumnTabTwips =
            QFontMetrics(font).horizontalAdvance(QString(cpu_layout::kSecondColumn, '-')) * 15;
        std::string rtf;
        if (kind == TDetailsPage::General) {
            rtf = GeneralToRTF(request_.Text(kFieldGeneralText), pageFont);
        } else if (kind == TDetailsPage::Assembler) {
            rtf = AssemblerToRTF(request_.Text(kFieldAssemblerText), pageFont);
        } else {
            rtf = CPUToRTF(request_.Text(kFieldCPUText), pageFont);
        }
        LoadRichEditText(*text->document(), rtf);
        // The page opens on its first lines, where the report begins.
        text->moveCursor(QTextCursor::Start);
        layout->addWidget(text);
    } else {
        auto* list = new TReportListView(ListColumns(request_, kind), page_);
        list->setObjectName("ctl103");
        // Picks which of request_.Lists fills this list page.
        const std::size_t which = kind == TDetailsPage::CallStack ? kListCallStack
                                  : kind == TDetailsPage::Modules ? kListModules
                                                                  : kListProcesses;
        for (const TViewerRow& row : request_.Lists[which]) {
            list->AddItem(row);
        }
        if (kind == TDetailsPage::CallStack) {
            // A row whose column 5 (the line) is not blank jumps to its source. Any other row
            // walks up to the nearest header row at or above it and toggles it, so activating any
            // row of a group folds that group. A row with no header above it does nothing.
            list->OnActivate = [list](int row, const TViewerRow& values) {
                if (values.Texts.size() > 5 &&
                    !FromLibraryText(values.Texts[5]).trimmed().isEmpty()) {
                    JumpToSource(values);
                    return;
                }
                for (int header = row; header >= 0; --header) {
                    if (list->Record(header).Row.Header) {
                        list->Toggle(header);
                        return;
                    }
                }
            };
        }
        layout->addWidget(list);
    }
    // A page built while the dialog is collapsed stays hidden until Expand shows it.
    page_->setVisible(expanded_);
    LayOut();
}

// Coordinates are saved before collapsing, so the next Expand, which loads them, restores the
// expanded size and place.
void TDetailedDialog::ToggleDetails() {
    if (expanded_) {
        SaveCoordinates();
        Collapse();
    } else {
        Expand();
    }
}

// Raising the maximum size undoes the fixed size that Collapse set. The stored coordinates are
// read with a caption height of 0, and a state of 3 maximises the window.
void TDetailedDialog::Expand() {
    expanded_ = true;
    setSizeGripEnabled(true);
    setMinimumSize(340, 200);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    details_->setText("<< " + RequestText(request_, 20));
    message_->setText(RequestText(request_, 4));
    tabs_->show();
    if (page_ != nullptr) {
        page_->show();
    }
    const TDialogCoordinates coordinates = LoadDialogCoordinates(GetWorkArea(this), 0);
    resize(coordinates.Window.size());
    move(coordinates.Window.topLeft());
    if (coordinates.WindowsState == 3) {
        setWindowState(Qt::WindowMaximized);
    }
    LayOut();
}

// The collapsed form shows the report message itself instead of text 4, and sizes the window to
// fit that message.
void TDetailedDialog::Collapse() {
    expanded_ = false;
    setSizeGripEnabled(false);
    details_->setText(RequestText(request_, 20) + " >>");
    const QString text = FromLibraryText(request_.Text(kFieldMessage));
    message_->setText(text);
    tabs_->hide();
    if (page_ != nullptr) {
        page_->hide();
    }
    // Wide enough for the longest line up to 640 pixels, wrapped lines adding their height.
    constexpr int kFrame = 60 + 6;
    // 640 - 66 = 574 pixels is the widest the message itself may be.
    constexpr int kWidest = 640 - kFrame;
    const QFontMetrics metrics(message_->font());
    QStringList lines = text.split('\n');
    // An extra line of texts 22 and 24 makes the width cover the row of check boxes as well.
    lines << RequestText(request_, 22) + "    " + RequestText(request_, 24);
    int width = 0;
    int height = 0;
    for (const QString& line : lines) {
        // A blank line is measured as one space, so it still adds a line of height.
        const int w = metrics.horizontalAdvance(line.trimmed().isEmpty() ? " " : line);
        const int h = metrics.height();
        // Only a line wider than the widest so far changes the width. With kWidest at 574, a
        // 1000-pixel line gives width 1016, then (1016 - 574) / 574 + 1 = 1 extra wrapped line,
        // and the width is capped at 574.
        if (w > width) {
            width = w + 16;
            if (width > kWidest) {
                height += ((width - kWidest) / kWidest + 1) * h;
                width = kWidest;
            }
        }
        height += h;
    }
    const QMargins margins = ClientMargins();
    const int windowWidth = std::max(width + kFrame, 340) + margins.left() + margins.right();
    const int windowHeight =
        std::max(height - 39, 0) + 88 + BottomStrip() + margins.top() + margins.bottom();
    setFixedSize(windowWidth, windowHeight);
    const QRect work = GetWorkArea(this);
    move(work.left() + (work.width() - windowWidth) / 2,
         work.top() + (work.height() - windowHeight) / 2);
    // The message starts 48 pixels right of the client's left edge, leaving room for the icon that
    // paintEvent draws at 8,8.
    message_->setGeometry(Client().left() + 48, Client().top() + 8, Client().width() - kFrame,
                          height);
    LayOut();
}

// The button row sits 32 pixels above the client bottom, less the bottom strip. When expanded, the
// message gets a fixed 42-pixel height and the tabs start at 52. The page then fills the space
// from under the tabs to 6 pixels above the buttons, and is never given a negative height. When
// collapsed, the message keeps the geometry that Collapse gave it.
void TDetailedDialog::LayOut() {
    const QRect client = Client();
    const int left = client.left();
    const int width = client.width();
    const int row = client.bottom() + 1 - 32 - BottomStrip();
    if (expanded_) {
        message_->setGeometry(left + 48, client.top() + 8, width - 52, 42);
        tabs_->setGeometry(left + 4, client.top() + 52, width - 8, tabs_->sizeHint().height());
        if (page_ != nullptr) {
            const int top = tabs_->geometry().bottom() + 1;
            page_->setGeometry(left + 4, top, width - 8, std::max(0, row - 6 - top));
        }
    }
    terminate_->setGeometry(left + 5, row, buttonWidth_, kButtonHeight);
    // Custom takes the first slot when Terminate is hidden, and otherwise the slot just after it.
    const int customX = terminate_->isHidden() ? 5 : 5 + buttonWidth_ + 8;
    custom_->setGeometry(left + customX, row, buttonWidth_, kButtonHeight);
    // OK is centred, but when it would overlap a visible custom button it moves to just right of
    // it.
    int okX = (width - buttonWidth_) / 2;
    if (!custom_->isHidden() && okX < customX + buttonWidth_ + 8) {
        okX = customX + buttonWidth_ + 8;
    }
    ok_->setGeometry(left + okX, row, buttonWidth_, kButtonHeight);
    details_->setGeometry(left + width - buttonWidth_ - 5, row, buttonWidth_, kButtonHeight);
    // The check boxes and the support link on one line, the rest on a second when narrow.
    int x = 5;
    int y = row + 34;
    for (QWidget* box : {static_cast<QWidget*>(send_), static_cast<QWidget*>(screenshot_),
                         static_cast<QWidget*>(copy_), static_cast<QWidget*>(support_)}) {
        if (box->isHidden()) {
            continue;
        }
        const int boxWidth = box->sizeHint().width();
        if (x > 5 && x + boxWidth > width) {
            x = 5;
            y += 17;
        }
        box->setGeometry(left + x, y, boxWidth, 16);
        x += boxWidth + 12;
    }
}

// Placement is all manual, so every resize must run LayOut again.
void TDetailedDialog::resizeEvent(QResizeEvent* event) {
    TReportDialog::resizeEvent(event);
    LayOut();
}

// The 32-pixel icon fills the space left of the message, at 8,8 in the client area.
void TDetailedDialog::paintEvent(QPaintEvent* event) {
    TReportDialog::paintEvent(event);
    QPainter painter(this);
    style()
        ->standardIcon(QStyle::SP_MessageBoxCritical)
        .paint(&painter, QRect(Client().topLeft() + QPoint(8, 8), QSize(32, 32)));
}

// State 3 is stored for a maximised window and 1 for any other; SaveDialogCoordinates writes size
// and place only for state 1.
void TDetailedDialog::SaveCoordinates() {
    TDialogCoordinates coordinates;
    coordinates.Window = QRect(pos(), size());
    coordinates.WindowsState = isMaximized() ? 3 : 1;
    SaveDialogCoordinates(coordinates);
}

// Escape or closing the window finishes with 0, like OK, and does not request termination.
void TDetailedDialog::reject() {
    Finish(0);
}

// The tick states are copied into the outcome whether or not their boxes are visible, and the
// coordinates are saved only while the dialog is expanded.
void TDetailedDialog::done(int result) {
    outcome_.Head.SendChosen = send_->isChecked() ? 1 : 0;
    outcome_.Head.AttachScreenshot = screenshot_->isChecked() ? 1 : 0;
    outcome_.Head.CopyToClipboard = copy_->isChecked() ? 1 : 0;
    outcome_.Head.DetailsExpanded = expanded_ ? 1 : 0;
    if (expanded_) {
        SaveCoordinates();
    }
    // The page writes its column widths back as it goes.
    delete page_;
    page_ = nullptr;
    TReportDialog::done(result);
}

}  // namespace zivovaduv
