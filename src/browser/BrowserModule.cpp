#include "BrowserModule.h"

#include "AppError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QOpenGLContext>
#include <QStringList>

namespace {

// The module's file name and its places relative to the program's folder, set by the build.
const QString ModuleFile = QStringLiteral(SIFTERRA_BROWSER_MODULE_FILE);

QStringList ModulePlaces()
{
    const QDir programDir(QCoreApplication::applicationDirPath());
    return {programDir.filePath(QStringLiteral(SIFTERRA_INSTALLED_MODULE_DIR)),
            programDir.filePath(QStringLiteral(SIFTERRA_BUILD_MODULE_DIR))};
}

// Qt WebEngine draws through an OpenGL context shared with the application's windows and
// cannot start without it. Qt makes that context with the application object when the program
// asks for it before (see main.cpp).
void RequireSharedOpenGLContext()
{
    const QOpenGLContext *shared = QOpenGLContext::globalShareContext();
    if (!shared || !shared->isValid())
        throw AppError(QStringLiteral("The web browser found no OpenGL to draw with"));
}

} // namespace

Browser *LoadWebEngineBrowser()
{
    QStringList tried;
    for (const QString &place : ModulePlaces()) {
        const QString path = QDir::cleanPath(place + u'/' + ModuleFile);
        if (!QFileInfo::exists(path)) {
            tried.append(path);
            continue;
        }
        RequireSharedOpenGLContext();
        // Once loaded the module stays for the rest of the run: the engine cannot be unloaded.
        QLibrary module(path);
        module.setLoadHints(QLibrary::ResolveAllSymbolsHint);
        const auto create =
            reinterpret_cast<CreateBrowserFunction>(module.resolve(SIFTERRA_BROWSER_ENTRY));
        if (!create)
            throw AppError(QStringLiteral("The web browser module %1 could not be loaded: %2")
                               .arg(path, module.errorString()));
        return create();
    }
    throw AppError(QStringLiteral("The web browser module was not found (looked for %1)")
                       .arg(tried.join(QStringLiteral(", "))));
}
