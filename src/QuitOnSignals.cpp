#include "QuitOnSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int QuitSignals[] = {SIGTERM, SIGHUP, SIGINT};

// [0] is written by the handler, [1] read in the event loop.
int Channel[2] = {-1, -1};

void OnSignal(int signal)
{
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    // A full socket already holds a signal that has not been read: this one may go.
    [[maybe_unused]] const ssize_t written = ::write(Channel[0], &number, 1);
    errno = saved;
}

void SetHandler(void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : QuitSignals)
        sigaction(signal, &action, nullptr);
}

} // namespace

QuitOnSignals::QuitOnSignals(QObject *parent)
    : QObject(parent)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, Channel) != 0)
        return;
    m_notifier = new QSocketNotifier(Channel[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitOnSignals::Quit);
    SetHandler(OnSignal);
}

QuitOnSignals::~QuitOnSignals()
{
    SetHandler(SIG_DFL);
    delete m_notifier;
    for (int &end : Channel) {
        if (end >= 0)
            ::close(end);
        end = -1;
    }
}

void QuitOnSignals::Quit()
{
    unsigned char number = 0;
    while (::read(Channel[1], &number, 1) == 1) {
        if (m_quitting)
            continue;
        m_quitting = true;
        SetHandler(SIG_DFL);
        // The shell's way of telling that a signal ended the program.
        QCoreApplication::exit(128 + number);
    }
}
