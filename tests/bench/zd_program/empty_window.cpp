// An empty main window shown, and the event loop: the least a Qt program does before its user
// sees it.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle("empty");
    window.resize(640, 480);
    window.show();
    return application.exec();
}
