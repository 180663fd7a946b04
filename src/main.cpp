#include "AppError.h"
#include "DesktopOpener.h"
#include "EngineHome.h"
#include "FixedValues.h"
#include "QuitOnSignals.h"
#include "Unit1.h"
#include "browser/BrowserModule.h"
#include "browser/DeferredBrowser.h"

#include <QApplication>
#include <QLoggingCategory>

#include <cstdio>

int main(int argc, char *argv[])
{
    // First, while the environment is still the user's; it goes after the application, and so
    // after the engine, which ends with it.
    EngineHome engineHome;

    // The program keeps no files. Qt and the system's OpenGL drivers would otherwise keep
    // compiled shaders under the user's cache folder from the first paint on; the web engine's
    // processes inherit the setting.
    QCoreApplication::setAttribute(Qt::AA_DisableShaderDiskCache);
    qputenv("MESA_SHADER_CACHE_DISABLE", "true");
    qputenv("MESA_GLSL_CACHE_DISABLE", "true");
    // (The OpenGL context that Qt WebEngine shares with the widgets is made when the engine is
    // loaded, after the window's first paint: see LoadWebEngineBrowser.)
    // The engine reports its OpenGL set-up at every start: nothing a user needs to read.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
    QApplication app(argc, argv);
    QApplication::setApplicationName(FixedValues::AppTitle);
    QApplication::setDesktopFileName(QStringLiteral("io.github.sifterra.Sifterra"));
    QuitOnSignals quitOnSignals;

    // The desktop's browser is started with the user's environment, not the engine's.
    DesktopOpener opener(engineHome.UserEnvironment());

    // The window comes first; the web engine is loaded and started once it has been painted.
    // By then the window system, the fonts and the desktop's settings have been read under the
    // user's home; the engine gets its own.
    auto *browser = new DeferredBrowser([&engineHome] {
        if (!engineHome.Enter())
            throw AppError(QStringLiteral("The web browser has no private folder"));
        return LoadWebEngineBrowser();
    });
    TForm1 form(browser);
    if (engineHome.IsReady()) {
        browser->CreateAfterFirstPaint(&form);
    } else {
        // Without a folder of its own the engine would write under the user's home.
        std::fprintf(stderr,
                     "sifterra: no private folder for the web browser could be made (%s); the "
                     "web browser is not started, and searching is off\n",
                     qPrintable(engineHome.Error()));
        form.SearchUnavailable();
    }
    form.show();
    return QApplication::exec();
}
