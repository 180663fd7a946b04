#pragma once

// main() for tests that drive the real Qt WebEngine against pages served on 127.0.0.1.
//
// The engine reads its command line once, when it starts, so the search host (and the netdisk's
// share hosts, and one host of nobody's, "elsewhere.example", so that a visit there would be
// seen rather than fail unseen) must be mapped to the local server before the application object exists; the port is only known once a socket
// listens on it. The macro therefore opens the listening socket first, maps the search host to
// it in QTWEBENGINE_CHROMIUM_FLAGS, and then hands the socket to the tests, which adopt it with
// LocalHttpServer(WebEngineTest::TakeListener()).

#include <QApplication>
#include <QByteArray>
#include <QTest>
#include <QtGlobal>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <utility>

namespace WebEngineTest {

// Set by the macro's main() before the tests run.
struct Handover
{
    qintptr listener = -1; // the listening socket, until a test takes it
    quint16 port = 0;      // its port, where the search host is mapped
};

inline Handover &TheHandover()
{
    static Handover handover;
    return handover;
}

// Hands the listening socket over once; later calls get -1.
inline qintptr TakeListener()
{
    return std::exchange(TheHandover().listener, qintptr(-1));
}

inline quint16 SearchPort()
{
    return TheHandover().port;
}

// Opens a TCP socket listening on 127.0.0.1 at a port the system picks; returns the descriptor
// and its port, or -1.
inline int OpenLoopbackListener(quint16 *port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0
        || ::listen(fd, 64) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        ::close(fd);
        return -1;
    }
    *port = ntohs(address.sin_port);
    return fd;
}

// The hosts sent to the local server: the search engine's, the netdisk's share hosts, and a
// stranger's.
inline const char *const MappedHosts[] = {"www.bing.com", "pan.baidu.com", "yun.baidu.com",
                                          "elsewhere.example"};

// Adds host resolver rules that send the mapped hosts to the local port, keeping the flags the
// test environment set.
inline void MapSearchHostTo(quint16 port)
{
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (!flags.isEmpty())
        flags += ' ';
    QByteArray rules;
    for (const char *host : MappedHosts) {
        if (!rules.isEmpty())
            rules += ',';
        rules += QByteArray("MAP ") + host + " 127.0.0.1:" + QByteArray::number(port);
    }
    // Two more of the engine's hosts fail as a network can: one refuses the connection (nothing
    // listens on port 1), the other has no address.
    rules += ", MAP refused.bing.com 127.0.0.1:1, MAP nowhere.bing.com ~NOTFOUND";
    // The rules hold blanks, so they are quoted for the engine's own splitting of the flags.
    flags += "--host-resolver-rules=\"" + rules + '"';
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
}

} // namespace WebEngineTest

#define SIFTERRA_WEBENGINE_TEST_MAIN(TestObject)                                                \
    int main(int argc, char *argv[])                                                             \
    {                                                                                            \
        quint16 port = 0;                                                                        \
        const int listener = WebEngineTest::OpenLoopbackListener(&port);                         \
        if (listener < 0) {                                                                      \
            std::perror("cannot listen on 127.0.0.1");                                           \
            return 1;                                                                            \
        }                                                                                        \
        WebEngineTest::MapSearchHostTo(port);                                                    \
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);                              \
        QApplication app(argc, argv);                                                            \
        WebEngineTest::TheHandover() = {listener, port};                                         \
        TestObject test;                                                                         \
        QTEST_SET_MAIN_SOURCE_PATH                                                               \
        return QTest::qExec(&test, argc, argv);                                                  \
    }
