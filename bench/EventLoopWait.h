#pragma once

#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

// Runs an event loop of its own, as the program does, until `done` or the timeout; false on
// timeout. (Pumping events by hand between short waits starves the web engine, whose processes
// wait on this thread: a large page then takes it many times longer to load.)
template <typename Done>
bool WaitFor(Done done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done() || clock.elapsed() > timeoutMs)
            loop.quit();
    });
    poll.start(5);
    if (!done())
        loop.exec();
    return done();
}
