#pragma once

namespace velkoran {

class TForm1;

// The main window's creation handler: the formula column lists, the date panel's place, the
// login name box, the window's size and place, and the short date format.
void FormCreate(TForm1& form);

}  // namespace velkoran
