#include "UserHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>

namespace {

QString Variable(const char *name)
{
    return qEnvironmentVariable(name);
}

// Sets the variable unless the environment already gives it a value.
void PinUnlessSet(const char *name, const QString &value)
{
    if (Variable(name).isEmpty())
        qputenv(name, QFile::encodeName(value));
}

} // namespace

void UserHome::PinEnvironment()
{
    const QString home = Variable("HOME");
    if (home.isEmpty() || !QDir::isAbsolutePath(home))
        return;
    const QDir folder(home);
    // The base folders as the XDG base directory rules (and Qt) derive them from the home.
    PinUnlessSet("XDG_CONFIG_HOME", folder.filePath(QStringLiteral(".config")));
    PinUnlessSet("XDG_DATA_HOME", folder.filePath(QStringLiteral(".local/share")));
    PinUnlessSet("XDG_CACHE_HOME", folder.filePath(QStringLiteral(".cache")));
    PinUnlessSet("XDG_STATE_HOME", folder.filePath(QStringLiteral(".local/state")));

    // The cursor library expands "~" in its search path each time it loads a cursor, which Qt
    // does the first time the pointer takes a shape (the hand over a link label). The
    // library's own folders, with the home spelt out.
    PinUnlessSet("XCURSOR_PATH",
                 QStringList{QDir(Variable("XDG_DATA_HOME")).filePath(QStringLiteral("icons")),
                             folder.filePath(QStringLiteral(".icons")),
                             QStringLiteral("/usr/share/icons"),
                             QStringLiteral("/usr/share/pixmaps")}
                     .join(u':'));
    // Read whenever a connection to the X server is opened.
    PinUnlessSet("XAUTHORITY", folder.filePath(QStringLiteral(".Xauthority")));
    // The compose table is read at the first key press. Its lookup takes $XCOMPOSEFILE, then
    // XCompose in the configuration folder (pinned above), then ~/.XCompose.
    const QString homeCompose = folder.filePath(QStringLiteral(".XCompose"));
    if (!QFileInfo::exists(QDir(Variable("XDG_CONFIG_HOME")).filePath(QStringLiteral("XCompose")))
        && QFileInfo::exists(homeCompose))
        PinUnlessSet("XCOMPOSEFILE", homeCompose);
}

void UserHome::PinIconSearchPaths()
{
    QIcon::setThemeSearchPaths(QIcon::themeSearchPaths());
}
