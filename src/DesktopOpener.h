#pragma once

#include <QObject>
#include <QProcessEnvironment>
#include <QUrl>

// Opens web addresses with the desktop's opener (xdg-open, else the browser named in
// DEFAULT_BROWSER or BROWSER, else Debian's x-www-browser), started with an environment of the
// program's choosing. The program's own environment is not the user's once the web engine has a
// home of its own (see EngineHome), and a browser started with it would not find the user's
// profile. While it exists it handles http and https for QDesktopServices::openUrl, so that
// every address the program opens goes through it.
class DesktopOpener : public QObject
{
    Q_OBJECT

public:
    explicit DesktopOpener(const QProcessEnvironment &environment, QObject *parent = nullptr);
    ~DesktopOpener() override;

    // The program that opens addresses under the environment, or an empty string.
    static QString OpenerProgram(const QProcessEnvironment &environment);

public Q_SLOTS:
    // Starts the opener for the address without waiting for it; a failure is not reported.
    void Open(const QUrl &url);

private:
    QProcessEnvironment m_environment;
};
