#pragma once

#include <QApplication>

namespace velkoran {

// The application object. An exception that escapes an event handler ends in notify, which
// hands it to HandleException and lets the event loop go on; nothing crosses Qt's loop. A
// trapped halt (tests) leaves the event loops with the halt's status instead.
class VelkoranApplication : public QApplication {
    Q_OBJECT

  public:
    VelkoranApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace velkoran
