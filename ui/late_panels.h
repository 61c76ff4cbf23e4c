#pragma once

#include <initializer_list>

class QWidget;

namespace velkoran {

// Panels a clerk may never open are built the first time they are needed, so that the window
// starts without them. Placed here, they lie where they would have lain had they been built
// with the window, just before `next`, the sibling then built after them: under it in the
// stacking order and before it in the Tab order. Given in the order they would have been built.
void PlaceAsBuiltBefore(QWidget* next, std::initializer_list<QWidget*> panels);

}  // namespace velkoran
