/*
 * Shows report rows in a table whose header rows span every column and fold the rows under them.
 * AddItem appends each row to the table and, in the same order, to rows_, so a table row index is
 * also an index into rows_. AddItem also derives the row's indent level and blank flag from the
 * headers seen so far. Clicks on a header's mark, the Plus and Minus keys and activating a header
 * all go to Toggle, which hides or shows rows up to the next header. TReportRowDelegate reads each
 * row's record to paint headers, indents, images, rules and the focus frame. Column widths are
 * read when the list is built and written back when it is destroyed.
 */
#include "exception/report/viewer/report_list_view.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "exception/report/viewer/dialog_geometry.h"
#include "exception/report/viewer/viewer_text.h"

namespace zivovaduv {

namespace {

// Side of the square cell that holds the fold mark; the drawn box is 8 pixels wide, inset by 2.
constexpr int kMarkSize = 13;

// The row images: library, package, executable, source; drawn, not loaded.
void DrawRowImage(QPainter& painter, int image, const QPoint& at) {
    static const std::array<QColor, 4> fills = {QColor(150, 150, 150), QColor(60, 150, 60),
                                                QColor(60, 90, 190), QColor(220, 180, 40)};
    // An image number outside the four fills draws nothing.
    if (image < 0 || image >= static_cast<int>(fills.size())) {
        return;
    }
    painter.save();
    painter.setPen(QColor(60, 60, 60));
    painter.setBrush(fills[static_cast<std::size_t>(image)]);
    painter.drawRect(at.x() + 2, at.y() + 2, 11, 11);
    painter.restore();
}

void DrawMark(QPainter& painter, const QPoint& at, bool expanded) {
    painter.save();
    painter.setPen(QColor(128, 128, 128));
    painter.setBrush(Qt::white);
    painter.drawRect(at.x() + 2, at.y() + 2, kMarkSize - 5, kMarkSize - 5);
    painter.setPen(Qt::black);
    const int middle = kMarkSize / 2;
    painter.drawLine(at.x() + 4, at.y() + middle, at.x() + kMarkSize - 5, at.y() + middle);
    // The horizontal bar is always drawn; the vertical one only when folded, so a folded group
    // shows a plus and an open one a minus.
    if (!expanded) {
        painter.drawLine(at.x() + middle, at.y() + 4, at.x() + middle, at.y() + kMarkSize - 5);
    }
    painter.restore();
}

}  // namespace

// The low byte becomes red and the high byte blue: 0x123456 gives red 0x56, green 0x34, blue 0x12.
QColor ListColour(unsigned blueGreenRed) {
    return QColor(static_cast<int>(blueGreenRed & 0xFF),
                  static_cast<int>((blueGreenRed >> 8) & 0xFF),
                  static_cast<int>((blueGreenRed >> 16) & 0xFF));
}

QColor HeaderTextColour(int colourKind) {
    // Kinds 1 and 3 have their own colours; every other kind, including 0, uses the default grey.
    switch (colourKind) {
        case 1:
            return ListColour(0x800000);
        case 3:
            return ListColour(0x000080);
        default:
            return ListColour(0x606060);
    }
}

TReportListView::TReportListView(std::vector<TListColumn> columns, QWidget* parent)
    : QTableWidget(parent), columns_(std::move(columns)) {
    setColumnCount(static_cast<int>(columns_.size()));
    QStringList captions;
    for (const TListColumn& column : columns_) {
        captions << column.Caption;
    }
    setHorizontalHeaderLabels(captions);
    for (int i = 0; i < columnCount(); ++i) {
        const TListColumn& column = columns_[static_cast<std::size_t>(i)];
        // Each column's saved width is looked up by its key, falling back to the column's default.
        horizontalHeader()->resizeSection(i, ReadColumnWidth(column.Key, column.DefaultWidth));
        horizontalHeaderItem(i)->setTextAlignment(column.Alignment | Qt::AlignVCenter);
    }
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(17);
    setShowGrid(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    // The delegate is parented to the view, so the view deletes it.
    setItemDelegate(new TReportRowDelegate(this));
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Qt::white);
    colours.setColor(QPalette::Text, Qt::black);
    setPalette(colours);
    // The indent of a row under a group: blanks until they are 14 pixels wide.
    QString indent;
    // The indent is a whole number of blanks, so it can exceed 14: with blanks 4 pixels wide, four
    // are needed and the indent becomes 16.
    while (fontMetrics().horizontalAdvance(indent) < 14) {
        indent += ' ';
    }
    indentWidth_ = fontMetrics().horizontalAdvance(indent);
    connect(this, &QTableWidget::itemActivated, this, [this](QTableWidgetItem* item) {
        const int row = item->row();
        // Activating a header folds or unfolds its group; other rows go to OnActivate only when it
        // is set.
        if (rows_[static_cast<std::size_t>(row)].Row.Header) {
            Toggle(row);
        } else if (OnActivate) {
            OnActivate(row, rows_[static_cast<std::size_t>(row)].Row);
        }
    });
}

TReportListView::~TReportListView() {
    for (int i = 0; i < columnCount(); ++i) {
        WriteColumnWidth(columns_[static_cast<std::size_t>(i)].Key,
                         horizontalHeader()->sectionSize(i));
    }
}

void TReportListView::AddItem(const TViewerRow& row) {
    TRowRecord record;
    record.Row = row;
    QString joined;
    for (const std::string& text : row.Texts) {
        joined += FromLibraryText(text);
    }
    // A header row is never blank, even with empty texts.
    record.Blank = !row.Header && joined.trimmed().isEmpty();
    if (row.Header) {
        // Counts headers since the last blank row: blank, header, header, row gives the row level
        // 1, while blank, header, row gives level 0.
        ++headersSinceBlank_;
    } else if (record.Blank) {
        headersSinceBlank_ = 0;
    } else {
        record.Level = headersSinceBlank_ > 1 ? 1 : 0;
    }
    const int index = rowCount();
    insertRow(index);
    for (int column = 0; column < columnCount(); ++column) {
        const std::size_t at = static_cast<std::size_t>(column);
        // Texts beyond the column count are dropped; missing ones leave an empty cell.
        auto* item = new QTableWidgetItem(at < row.Texts.size() ? FromLibraryText(row.Texts[at])
                                                                : QString());
        item->setTextAlignment(columns_[at].Alignment | Qt::AlignVCenter);
        setItem(index, column, item);
    }
    if (row.Header) {
        // One cell across the row, so the delegate paints a header as a single cell the width of
        // the row.
        setSpan(index, 0, 1, columnCount());
    }
    rows_.push_back(std::move(record));
}

void TReportListView::Toggle(int row) {
    TRowRecord& header = rows_[static_cast<std::size_t>(row)];
    header.Expanded = !header.Expanded;
    // Updates stay off while rows are hidden one by one, and the view repaints once at the end.
    setUpdatesEnabled(false);
    // A group runs from the row after the header up to the next header or the end of the list.
    for (int next = row + 1; next < RowCount() && !rows_[static_cast<std::size_t>(next)].Row.Header;
         ++next) {
        setRowHidden(next, !header.Expanded);
    }
    setUpdatesEnabled(true);
    viewport()->update();
}

void TReportListView::HandleClick(int row, const QPoint& point, bool fromMouse) {
    if (row < 0 || row >= RowCount() || !rows_[static_cast<std::size_t>(row)].Row.Header) {
        return;
    }
    const int markLeft =
        rows_[static_cast<std::size_t>(row)].Row.ColourKind == 0 ? indentWidth_ : 0;
    // Point is relative to the row's top-left corner; the area covers the mark's box drawn at
    // offset 2.
    const bool onMark = point.x() >= markLeft + 2 && point.x() <= markLeft + 12 && point.y() >= 2 &&
                        point.y() <= 12;
    // The keyboard path has no point and toggles the header whatever the position.
    if (onMark || !fromMouse) {
        Toggle(row);
    }
}

void TReportListView::mousePressEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid()) {
        // Uses column 0's rectangle, so the point is measured from the row's left edge whichever
        // cell was clicked.
        const QRect rowRect = visualRect(model()->index(index.row(), 0));
        HandleClick(index.row(), event->position().toPoint() - rowRect.topLeft(), true);
    }
    // The press still goes on to the table, so the row is also selected.
    QTableWidget::mousePressEvent(event);
}

void TReportListView::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Plus || event->key() == Qt::Key_Minus) && currentRow() >= 0) {
        // Both keys toggle the current header; on any other row they do nothing and the key is
        // still consumed.
        HandleClick(currentRow(), {}, false);
        return;
    }
    QTableWidget::keyPressEvent(event);
}

void TReportRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    const TReportListView::TRowRecord& record = view_->Record(index.row());
    const QRect cell = option.rect;
    const bool selected = (option.state & QStyle::State_Selected) != 0;
    const bool focused = view_->currentRow() == index.row();
    const int indent = view_->IndentWidth() * record.Level;
    const bool first = index.column() == 0;
    const bool last = index.column() == view_->columnCount() - 1;
    painter->save();
    if (record.Row.Header) {
        QRect row = cell;
        painter->fillRect(row, Qt::white);
        if (record.Row.ColourKind == 0) {
            row.setLeft(row.left() + view_->IndentWidth());
        }
        // A two-pixel underline across the row's bottom, starting after the mark area's left edge.
        painter->fillRect(QRect(row.left() + 2, row.bottom() - 1, row.width() - 2, 2),
                          ListColour(kListBrushes[kBrushUnderline]));
        QFont font = option.font;
        font.setWeight(QFont::Bold);
        painter->setFont(font);
        painter->setPen(HeaderTextColour(record.Row.ColourKind));
        // The header text starts 15 pixels in, past the mark, and is elided to the width left.
        painter->drawText(QRect(row.left() + 15, row.top() - 1, row.width() - 15, row.height()),
                          Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                          painter->fontMetrics().elidedText(index.data().toString(), Qt::ElideRight,
                                                            row.width() - 15));
        DrawMark(*painter, QPoint(row.left() + 1, row.top() + 1), record.Expanded);
        painter->restore();
        return;
    }
    QRect fill = cell;
    if (first) {
        painter->fillRect(cell, Qt::white);
        // The first cell's indent stays white; the row colour starts 2 pixels past the indent,
        // where the image is drawn.
        fill.setLeft(cell.left() + indent + 2);
    }
    painter->fillRect(fill, ListColour(kListBrushes[selected ? kBrushSelected : kBrushRow]));
    if (first) {
        DrawRowImage(*painter, record.Row.Image, QPoint(cell.left() + indent + 2, cell.top()));
    }
    QRect text = cell;
    // The first column's text starts past the 16-pixel image and the row's indent.
    text.setLeft(cell.left() + (first ? 4 + 16 + indent : 4 + 2));
    text.setRight(cell.right() - (first ? 2 : 6));
    // Blank rows get no rule, so they separate groups without a line.
    if (!record.Blank) {
        painter->fillRect(QRect(fill.left(), cell.bottom(), fill.width(), 1),
                          ListColour(kListBrushes[kBrushRule]));
    }
    painter->setPen(Qt::black);
    painter->drawText(
        text, index.data(Qt::TextAlignmentRole).toInt() | Qt::TextSingleLine,
        option.fontMetrics.elidedText(index.data().toString(), Qt::ElideRight, text.width()));
    if (focused) {
        // The frame uses its active colour only when the row is selected and the list has focus.
        const QColor frame = ListColour(
            kListBrushes[selected && view_->hasFocus() ? kBrushFocusActive : kBrushFocus]);
        // Each cell draws the frame's top and bottom, the first adds the left side and the last
        // the right, so together they form one rectangle around the row.
        painter->fillRect(QRect(fill.left(), fill.top(), fill.width(), 1), frame);
        painter->fillRect(QRect(fill.left(), fill.bottom(), fill.width(), 1), frame);
        if (first) {
            painter->fillRect(QRect(fill.left(), fill.top(), 1, fill.height()), frame);
        }
        if (last) {
            painter->fillRect(QRect(fill.right(), fill.top(), 1, fill.height()), frame);
        }
    }
    painter->restore();
}

}  // namespace zivovaduv
