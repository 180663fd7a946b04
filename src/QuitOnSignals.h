#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM, SIGHUP and SIGINT (a logout, a closed terminal, Ctrl+C, a service manager's
// stop) into an orderly quit: the event loop ends as when the window is closed, and what the
// program made is let go on the way out, the engine's home folder among it. The signal handler
// only writes the signal's number to a socket; the quit runs in the event loop. After the
// first signal the next one ends the program at once, should the quit ever hang.
class QuitOnSignals : public QObject
{
    Q_OBJECT

public:
    // One in a program, made with the application object.
    explicit QuitOnSignals(QObject *parent = nullptr);
    ~QuitOnSignals() override;

private:
    void Quit();

    QSocketNotifier *m_notifier = nullptr;
    bool m_quitting = false;
};
