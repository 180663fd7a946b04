#include "BrowserModule.h"

#include "AppError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QOpenGLContext>
#include <QStringList>

// QtGui's setter of the application-wide shared OpenGL context, which Qt calls while it builds
// the application object when Qt::AA_ShareOpenGLContexts is set. It is exported from QtGui (in
// its public symbol version) but declared only in Qt's private headers.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext *context);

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
// cannot start without it. Asked for before the application object exists (the attribute), Qt
// makes it while it builds that object, and the window waits for it: making an OpenGL context
// takes longer than the window's whole start. The engine is loaded after the window's first
// paint, and needs it only from then on, so it is made here. The engine's libraries, loaded
// next, find it, and have no cause to advise the attribute.
void ShareOpenGLContexts()
{
    if (!QOpenGLContext::globalShareContext()) {
        auto *shared = new QOpenGLContext(QCoreApplication::instance());
        if (!shared->create())
            throw AppError(QStringLiteral("The web browser found no OpenGL to draw with"));
        qt_gl_set_global_share_context(shared);
    }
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
        ShareOpenGLContexts();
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
