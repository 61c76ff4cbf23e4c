#pragma once

#include <memory>

namespace velkoran {

class TDM;
class TDM2;
class TDM3;
class TDM4;
class TDM5;
class TForm1;
class TForm3;
class OrderScreenView;
class VelkoranApplication;

// The program's data modules and windows, created in the start-up order and alive until the
// program ends; they go in the reverse order. Each is also reachable through its global
// (DM5 ... DM3, Form1, Form3).
class Program {
  public:
    Program();
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    std::unique_ptr<TDM5> dm5;
    std::unique_ptr<TDM4> dm4;
    std::unique_ptr<TDM> dm;
    std::unique_ptr<TDM2> dm2;
    std::unique_ptr<TDM3> dm3;
    std::unique_ptr<TForm1> form1;
    std::unique_ptr<OrderScreenView> screen;  // form1 as the screen of the order rules
    std::unique_ptr<TForm3> form3;
};

// The start-up before the event loop: the named mutex "InstanciaIniciada" (a second copy
// starts all the same), the application's title, the settings, the five data modules and the
// two windows. An error in one module's creation is reported and the others are still
// created. Without usable settings the program ends here: the loader has said why, no window
// exists and the result is empty.
std::unique_ptr<Program> StartProgram(VelkoranApplication& application);

// The whole program after the exception reporting has started: start-up, the main window
// shown, the event loop until it closes. Gives the exit status.
int RunProgram(VelkoranApplication& application);

}  // namespace velkoran
