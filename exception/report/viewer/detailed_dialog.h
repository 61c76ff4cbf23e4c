/*
 * Declares the detailed dialog: the page kinds it can show, accessors for its current page and
 * expanded state, and its layout and event overrides.
 */
#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>

#include <functional>
#include <vector>

#include "exception/report/viewer/report_dialog.h"

// The detailed dialog: the message, the buttons, and when expanded the report's pages.
namespace zivovaduv {

// The values index the caption tables in the constructor and in CreatePage, so they must keep this
// order.
enum class TDetailsPage { General, CallStack, Modules, Processes, Assembler, CPU };

class TDetailedDialog : public TReportDialog {
    Q_OBJECT
  public:
    TDetailedDialog(const TViewerShowRequest& request, std::function<bool()> onCustomButton,
                    QWidget* parent = nullptr);

    const std::vector<TDetailsPage>& Pages() const { return pages_; }
    // Only valid while the tab bar has a current tab; an index of -1 would read outside pages_.
    TDetailsPage CurrentPage() const {
        return pages_[static_cast<std::size_t>(tabs_->currentIndex())];
    }
    // Changing the tab rebuilds the page through currentChanged; setting the tab that is already
    // current does nothing.
    void SelectPage(int tab) { tabs_->setCurrentIndex(tab); }
    // Null when no page is built, for example after done.
    QWidget* PageWidget() const { return page_; }
    bool Expanded() const { return expanded_; }
    void ToggleDetails();

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void reject() override;
    void done(int result) override;

  private:
    void CreatePage(int tab);
    void LayOut();
    void Collapse();
    void Expand();
    void SaveCoordinates();
    int BottomStrip() const;

    std::function<bool()> onCustomButton_;
    std::vector<TDetailsPage> pages_;
    QLabel* message_;
    QTabBar* tabs_;
    QWidget* page_ = nullptr;
    QPushButton* ok_;
    QPushButton* terminate_;
    QPushButton* details_;
    QPushButton* custom_;
    QCheckBox* send_;
    QCheckBox* screenshot_;
    QCheckBox* copy_;
    QLabel* support_;
    bool expanded_ = false;
    // Lower bound for the common width of the buttons, which the constructor raises to fit their
    // texts.
    int buttonWidth_ = 75;
};

}  // namespace zivovaduv
