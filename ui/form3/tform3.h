#pragma once

#include <QDialog>

namespace velkoran {

// The health-unit and patient dialog. It is created at start-up, after the main window, and
// lives until the program ends; its contents come with the order screen's unit choice.
class TForm3 : public QDialog {
    Q_OBJECT

  public:
    explicit TForm3(QWidget* parent = nullptr);
};

// The window the start-up created, while it exists.
extern TForm3* Form3;

}  // namespace velkoran
