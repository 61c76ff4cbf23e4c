#include "ui/form3/tform3.h"

namespace velkoran {

TForm3* Form3 = nullptr;

TForm3::TForm3(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form3"));
    setModal(true);
}

}  // namespace velkoran
