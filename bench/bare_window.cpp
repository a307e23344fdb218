// The yardstick of the start-up benchmark: a bare Qt window with the main
// window's caption and stored place and size, and nothing in it.

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("рисовалка карт лабиринта"));
    window.setGeometry(255, 175, 1031, 541);
    window.show();
    return application.exec();
}
