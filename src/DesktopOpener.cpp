/*
 * Routes every http and https address that QDesktopServices::openUrl opens to a detached opener
 * process started with a kept environment. The constructor registers Open for both schemes, and
 * the destructor unregisters them. Open finds the opener afresh on each call through
 * OpenerProgram, which searches the kept environment's PATH.
 */
#include "DesktopOpener.h"

#include <QDesktopServices>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>

namespace {

const QString Schemes[] = {QStringLiteral("http"), QStringLiteral("https")};

} // namespace

DesktopOpener::DesktopOpener(const QProcessEnvironment &environment, QObject *parent)
    : QObject(parent), m_environment(environment)
{
    // Qt calls the handler by the name "Open", so Open must stay a slot.
    for (const QString &scheme : Schemes)
        QDesktopServices::setUrlHandler(scheme, this, "Open");
}

DesktopOpener::~DesktopOpener()
{
    for (const QString &scheme : Schemes)
        QDesktopServices::unsetUrlHandler(scheme);
}

QString DesktopOpener::OpenerProgram(const QProcessEnvironment &environment)
{
    const QStringList path =
        environment.value(QStringLiteral("PATH")).split(QDir::listSeparator(), Qt::SkipEmptyParts);
    const auto find = [&path](const QString &name) {
        return name.isEmpty() ? QString() : QStandardPaths::findExecutable(name, path);
    };
    // The first candidate found wins: with xdg-open on PATH, BROWSER is never used.
    for (const QString &candidate :
         {QStringLiteral("xdg-open"), environment.value(QStringLiteral("DEFAULT_BROWSER")),
          environment.value(QStringLiteral("BROWSER")), QStringLiteral("x-www-browser")}) {
        const QString program = find(candidate);
        if (!program.isEmpty())
            return program;
    }
    return {};
}

void DesktopOpener::Open(const QUrl &url)
{
    const QString program = OpenerProgram(m_environment);
    // With no opener found, the address is dropped silently.
    if (program.isEmpty())
        return;
    QProcess opener;
    opener.setProgram(program);
    opener.setArguments({url.toString(QUrl::FullyEncoded)});
    opener.setProcessEnvironment(m_environment);
    opener.setStandardInputFile(QProcess::nullDevice());
    opener.startDetached();
}
