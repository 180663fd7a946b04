// Runs the built program itself on a real X display (Xvfb, the xcb platform, not offscreen),
// drives its window from outside with xdotool, and checks what a whole run leaves on disk.
// Run under xvfb-run (see CMakeLists.txt); the program's web engine reaches the search host at
// this test's local server.

#include "LocalHttpServer.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Generous bounds: the machine may be busy, and the engine starts several processes.
constexpr int WindowTimeout = 60000;
constexpr int SearchTimeout = 90000;
constexpr int ExitTimeout = 60000;

QString Html(const QString &body)
{
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body>")
           + body + QStringLiteral("</body></html>");
}

// Everything below `root`, files and folders, as paths relative to it.
QStringList Entries(const QString &root)
{
    QStringList entries;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries.append(QDir(root).relativeFilePath(it.next()));
    return entries;
}

} // namespace

class TestEndToEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void a_whole_run_leaves_nothing_on_disk();

private:
    // Runs xdotool with the arguments; false when it failed.
    bool XDoTool(const QStringList &arguments, QString *output = nullptr);
    QString WaitForWindow();
    void Click(const QString &window, QPoint at);

    QString m_xdotool;
    QProcess m_program;
};

void TestEndToEnd::initTestCase()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        QFAIL("no X display: run this test under xvfb-run");
    m_xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    QVERIFY2(!m_xdotool.isEmpty(), "xdotool is missing (scripts/install-deps.sh installs it)");
    QVERIFY2(QFileInfo(QStringLiteral(SIFTERRA_PROGRAM)).isExecutable(), SIFTERRA_PROGRAM);
}

void TestEndToEnd::cleanup()
{
    if (m_program.state() != QProcess::NotRunning) {
        m_program.kill();
        m_program.waitForFinished(10000);
    }
}

bool TestEndToEnd::XDoTool(const QStringList &arguments, QString *output)
{
    QProcess tool;
    tool.start(m_xdotool, arguments);
    if (!tool.waitForFinished(20000) || tool.exitStatus() != QProcess::NormalExit
        || tool.exitCode() != 0) {
        qWarning("xdotool %s: %s", qPrintable(arguments.join(u' ')),
                 tool.readAllStandardError().constData());
        return false;
    }
    if (output)
        *output = QString::fromLocal8Bit(tool.readAllStandardOutput()).trimmed();
    return true;
}

// The id of the program's main window once it is mapped, or an empty string.
QString TestEndToEnd::WaitForWindow()
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < WindowTimeout && m_program.state() == QProcess::Running) {
        QString found;
        if (XDoTool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                     QStringLiteral("--name"), QStringLiteral("^Sifterra")},
                    &found)
            && !found.isEmpty())
            return found.split(u'\n').first();
        QTest::qWait(200);
    }
    return {};
}

void TestEndToEnd::Click(const QString &window, QPoint at)
{
    QVERIFY(XDoTool({QStringLiteral("mousemove"), QStringLiteral("--window"), window,
                     QString::number(at.x()), QString::number(at.y())}));
    QTest::qWait(200);
    QVERIFY(XDoTool({QStringLiteral("click"), QStringLiteral("1")}));
}

void TestEndToEnd::a_whole_run_leaves_nothing_on_disk()
{
    LocalHttpServer server;
    QVERIFY2(server.IsListening(), qPrintable(server.ErrorString()));
    const QString term = QStringLiteral("atlas");
    server.ServeHtml(QStringLiteral("/search"),
                     Html(QStringLiteral("<a href=\"http://pan.baidu.com/share/link?shareid=1\">one</a>"
                                         "<a href=\"/search?q=%1&amp;first=11\">2</a>")
                              .arg(term)));
    server.ServeHtml(QStringLiteral("/search"),
                     Html(QStringLiteral("<a href=\"http://pan.baidu.com/share/link?shareid=2\">two</a>")),
                     {{QStringLiteral("first"), QStringLiteral("11")}});
    // The shares as the netdisk would show them: the first gone, the second live.
    server.ServeHtml(QStringLiteral("/share/link"),
                     QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>百度网盘-链接不存在"
                                    "</title></head><body></body></html>"),
                     {{QStringLiteral("shareid"), QStringLiteral("1")}});
    server.ServeHtml(QStringLiteral("/share/link"),
                     QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>two.zip_免费高速下载|"
                                    "百度网盘-分享无限制</title></head><body></body></html>"),
                     {{QStringLiteral("shareid"), QStringLiteral("2")}});

    // A user's folders, fresh and empty.
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QStringList folders{QStringLiteral("home"), QStringLiteral("cache"), QStringLiteral("config"),
                              QStringLiteral("data"), QStringLiteral("state"), QStringLiteral("runtime")};
    for (const QString &folder : folders)
        QVERIFY(QDir(root.path()).mkdir(folder));
    QFile::setPermissions(root.filePath(QStringLiteral("runtime")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QProcessEnvironment environment;
    for (const char *kept : {"PATH", "DISPLAY", "XAUTHORITY", "LANG", "LC_ALL"}) {
        if (qEnvironmentVariableIsSet(kept))
            environment.insert(QString::fromLatin1(kept), qEnvironmentVariable(kept));
    }
    environment.insert(QStringLiteral("HOME"), root.filePath(QStringLiteral("home")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), root.filePath(QStringLiteral("cache")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), root.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), root.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_STATE_HOME"), root.filePath(QStringLiteral("state")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), root.filePath(QStringLiteral("runtime")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // Chromium's sandbox cannot start as root; as scripts/run.sh does there.
    if (qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        environment.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"),
                           qEnvironmentVariable("QTWEBENGINE_DISABLE_SANDBOX"));
    // Nothing but the search host and the netdisk's share host is mapped, and only to this
    // test's server; the engine's GPU process runs as it would on a desktop.
    environment.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"),
                       QStringLiteral("--host-resolver-rules=\"MAP www.bing.com 127.0.0.1:%1,"
                                      "MAP pan.baidu.com 127.0.0.1:%1\"")
                           .arg(server.Port()));

    m_program.setProcessEnvironment(environment);
    m_program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_program.setStandardOutputFile(QProcess::nullDevice());
    m_program.start(QStringLiteral(SIFTERRA_PROGRAM), {});
    QVERIFY2(m_program.waitForStarted(20000), qPrintable(m_program.errorString()));

    const QString window = WaitForWindow();
    QVERIFY2(!window.isEmpty(), "the window never appeared");
    // No window manager gives the window the focus: the test does.
    const auto focused = [&] {
        QString focus;
        return XDoTool({QStringLiteral("windowfocus"), window})
               && XDoTool({QStringLiteral("getwindowfocus")}, &focus) && focus == window;
    };
    QTRY_VERIFY_WITH_TIMEOUT(focused(), WindowTimeout);

    // Into the search box (106, 22 in the options group, under the banner and the tabs), type
    // the term and press Enter.
    Click(window, QPoint(106 + 88, 97 + 25 + 22 + 11));
    if (QTest::currentTestFailed())
        return;
    QVERIFY(XDoTool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("50"), term}));
    QVERIFY(XDoTool({QStringLiteral("key"), QStringLiteral("Return")}));

    // The first result page, then the page its link leads to: the hidden page was loaded and
    // read.
    QTRY_VERIFY_WITH_TIMEOUT(!server.RequestsFor(QStringLiteral("/search")).isEmpty(), SearchTimeout);
    const LocalHttpServer::Request first = server.RequestsFor(QStringLiteral("/search")).first();
    QCOMPARE(first.QueryValue(QStringLiteral("q")), QStringLiteral("site:pan.baidu.com/ ") + term);
    QTRY_VERIFY_WITH_TIMEOUT(server.RequestsFor(QStringLiteral("/search")).size() >= 2, SearchTimeout);
    QCOMPARE(server.RequestsFor(QStringLiteral("/search")).at(1).QueryValue(QStringLiteral("first")),
             QStringLiteral("11"));
    // Let the last page be read and the search run out of pages.
    QTest::qWait(8000);
    // Each share was visited once, on the netdisk's host, in the order found, and nothing went
    // anywhere else.
    QTRY_COMPARE_WITH_TIMEOUT(server.RequestsFor(QStringLiteral("/share/link")).size(), 2, SearchTimeout);
    QStringList shares;
    for (const LocalHttpServer::Request &request : server.Requests()) {
        const QByteArray host = request.Header("Host");
        QVERIFY2(host == "www.bing.com" || host == "pan.baidu.com", host.constData());
        if (request.path == u"/share/link")
            shares.append(QString::fromLatin1(host) + u' ' + request.QueryValue(QStringLiteral("shareid")));
    }
    QCOMPARE(shares, (QStringList{u"pan.baidu.com 1"_qs, u"pan.baidu.com 2"_qs}));

    QVERIFY2(m_program.state() == QProcess::Running,
             qPrintable(QStringLiteral("the program ended during the search (exit code %1)")
                            .arg(m_program.exitCode())));

    // 退出 closes the window and ends the program.
    Click(window, QPoint(603 + 37, 528 + 12));
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(m_program.waitForFinished(ExitTimeout), "the program did not end");
    QCOMPARE(m_program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_program.exitCode(), 0);

    for (const QString &folder : folders) {
        const QStringList left = Entries(root.filePath(folder));
        QVERIFY2(left.isEmpty(), qPrintable(folder + u": "_qs + left.join(u", "_qs)));
    }
}

QTEST_GUILESS_MAIN(TestEndToEnd)
#include "tst_end_to_end.moc"
