#pragma once

#include <QStyledItemDelegate>
#include <QTableWidget>

#include <array>
#include <functional>
#include <vector>

#include "exception/report/viewer_channel/viewer_messages.h"

// The call-stack, modules and processes lists of the detailed dialog: rows in groups under
// header rows that fold with a plus or minus mark, painted in the library's own colours.
namespace zivovaduv {

// The six brushes, as the framework stores colours: blue, green, red from the high byte down.
inline constexpr std::array<unsigned, 6> kListBrushes = {0xF1DACC, 0xFFFFFF, 0xC56A31,
                                                         0xE2B598, 0xE0A47B, 0xC2CBCE};
enum TListBrush {
    kBrushSelected,
    kBrushRow,
    kBrushFocusActive,
    kBrushFocus,
    kBrushUnderline,
    kBrushRule
};
QColor ListColour(unsigned blueGreenRed);
// Text colour of a header row by its colour kind.
QColor HeaderTextColour(int colourKind);

struct TListColumn {
    QString Caption;
    const char* Key;  // "ZivovaDuv.ini" key of its width
    int DefaultWidth;
    Qt::Alignment Alignment;
};

class TReportListView : public QTableWidget {
    Q_OBJECT
  public:
    TReportListView(std::vector<TListColumn> columns, QWidget* parent = nullptr);
    // Writes every column's width back to "ZivovaDuv.ini".
    ~TReportListView() override;

    // Appends a row; its level and blank flag follow from the rows before it.
    void AddItem(const TViewerRow& row);
    int RowCount() const { return static_cast<int>(rows_.size()); }
    bool IsExpanded(int row) const { return rows_[static_cast<std::size_t>(row)].Expanded; }
    // Folds or unfolds the group under header Row.
    void Toggle(int row);
    // A click at Point (inside the row) on the mark folds the group.
    void HandleClick(int row, const QPoint& point, bool fromMouse);

    // Activation of a row that is not a header (double click or Enter).
    std::function<void(int row, const TViewerRow&)> OnActivate;

    struct TRowRecord {
        TViewerRow Row;
        int Level = 0;
        bool Blank = false;
        bool Expanded = true;
    };
    const TRowRecord& Record(int row) const { return rows_[static_cast<std::size_t>(row)]; }
    int IndentWidth() const { return indentWidth_; }

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    std::vector<TListColumn> columns_;
    std::vector<TRowRecord> rows_;
    int headersSinceBlank_ = 0;
    int indentWidth_ = 14;
};

// Paints one cell of a row the way the list draws its rows.
class TReportRowDelegate : public QStyledItemDelegate {
  public:
    explicit TReportRowDelegate(TReportListView* view) : QStyledItemDelegate(view), view_(view) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

  private:
    TReportListView* view_;
};

}  // namespace zivovaduv
