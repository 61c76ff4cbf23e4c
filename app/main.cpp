#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    application.setApplicationName("VELKORAN - PedidosK");
    QMainWindow window;
    window.setWindowTitle("VELKORAN - PedidosK");
    window.show();
    return application.exec();
}
