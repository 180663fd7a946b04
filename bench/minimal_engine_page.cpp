// The floor for the search's memory and idle CPU: one hidden Qt WebEngine page, off the record,
// that loads the addresses given on its command line one after another and then rests.

#include <QApplication>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>

int main(int argc, char *argv[])
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QStringList addresses = QApplication::arguments().mid(1);
    if (addresses.isEmpty())
        return 2;
    QWebEngineProfile profile;
    QWebEnginePage page(&profile);
    QObject::connect(&page, &QWebEnginePage::loadFinished, &page, [&] {
        addresses.removeFirst();
        if (!addresses.isEmpty())
            page.load(QUrl(addresses.first()));
    });
    page.load(QUrl(addresses.first()));
    return QApplication::exec();
}
