// A second floor for start-up: the minimal window with one line of the program's own text in
// its font, the song face the design names, 15 pixels high, which the desktop maps to a free
// CJK face. It pays what any window showing that text pays before it maps (the font
// configuration read, the face opened, the line shaped) and nothing of the program's own.

#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QFont::insertSubstitutions(QStringLiteral("宋体"), {QStringLiteral("WenQuanYi Zen Hei Mono"),
                                                        QStringLiteral("WenQuanYi Micro Hei Mono")});
    QWidget window;
    window.setWindowTitle(QStringLiteral("minimal text"));
    window.setFixedSize(683, 578);
    QFont song(QStringLiteral("宋体"));
    song.setPixelSize(15);
    window.setFont(song);
    QLabel label(QStringLiteral("请输入要搜索的资源名称"), &window);
    label.move(20, 20);
    label.adjustSize();
    window.show();
    return QApplication::exec();
}
