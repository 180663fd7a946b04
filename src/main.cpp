#include "Artwork.h"
#include "FixedValues.h"
#include "Unit1.h"
#include "browser/WebEngineBrowser.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // Qt WebEngine shares its OpenGL contexts with the widgets; this must precede the app.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName(FixedValues::AppTitle);
    QApplication::setDesktopFileName(QStringLiteral("io.github.sifterra.Sifterra"));
    QApplication::setWindowIcon(Artwork::ProgramIcon());

    TForm1 form(new WebEngineBrowser);
    form.show();
    return QApplication::exec();
}
