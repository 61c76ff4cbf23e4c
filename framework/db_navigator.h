#pragma once

#include <QObject>
#include <map>

#include "framework/data_source.h"

class QAbstractButton;

namespace velkoran {

enum class TNavigateBtn {
    nbFirst,
    nbPrior,
    nbNext,
    nbLast,
    nbInsert,
    nbDelete,
    nbEdit,
    nbPost,
    nbCancel,
    nbRefresh
};

// The navigator bar over a data source: each bound button runs its dataset operation and is
// enabled only when the operation makes sense (First and Prior away from the beginning, Next
// and Last away from the end, Post and Cancel while editing, Edit and Delete on a record).
class TDBNavigatorBinder : public QObject {
    Q_OBJECT

  public:
    explicit TDBNavigatorBinder(TDataSource& source, QObject* parent = nullptr);
    ~TDBNavigatorBinder() override;

    void Bind(TNavigateBtn button, QAbstractButton* widget);
    bool Enabled(TNavigateBtn button) const;
    void Click(TNavigateBtn button);

  private:
    void UpdateButtons();

    TDataSource& source_;
    int observer_;
    std::map<TNavigateBtn, QAbstractButton*> buttons_;
};

}  // namespace velkoran
