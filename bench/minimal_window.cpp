// The floor for start-up: a plain Qt Widgets window of the main window's size.

#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("minimal"));
    window.setFixedSize(683, 578);
    window.show();
    return QApplication::exec();
}
