#pragma once

#include <QString>
#include <optional>

namespace velkoran {

class TClientDataSet;

// The council and council state the clerk picked in the order screen's combos, each remembered
// with the order and the registration number it was picked for. A prescriber whose register
// row lacks its council or state is completed from these only; what the combos hold because
// the order came with it (the previous order's prescriber) is never taken for a choice.
class CouncilChoices {
  public:
    // The clerk left the council or state combo with a new value; `order` is the work-area
    // orders positioned on the order being taken.
    void CouncilChosen(const TClientDataSet& order, const QString& council);
    void StateChosen(const TClientDataSet& order, const QString& state);

    // What the clerk picked on this order for the prescriber with this registration number.
    std::optional<QString> Council(const TClientDataSet& order, const QString& crm) const;
    std::optional<QString> State(const TClientDataSet& order, const QString& crm) const;

  private:
    struct Choice {
        QString order;  // station and number
        QString crm;
        QString value;
    };
    static Choice Picked(const TClientDataSet& order, const QString& value);
    static std::optional<QString> For(const std::optional<Choice>& choice,
                                      const TClientDataSet& order, const QString& crm);

    std::optional<Choice> council_;
    std::optional<Choice> state_;
};

}  // namespace velkoran
