#pragma once

#include <functional>

namespace velkoran {

class TForm1;

// The handlers of the login panel:
//   Enter in the name field moves to the next control (the key goes no further);
//   leaving the name field puts its text in upper case;
//   Enter in the password field presses "OK";
//   "OK" runs the login;
//   "Cancela" hides the panel and closes the window, which ends the program.
void ConnectLoginPanel(TForm1& form, std::function<void()> login);

}  // namespace velkoran
