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
    void a_record_copied_from_its_menu_reaches_the_clipboard();

private:
    // Runs xdotool with the arguments; false when it failed.
    bool XDoTool(const QStringList &arguments, QString *output = nullptr);
    // What the X selection (CLIPBOARD or PRIMARY) holds as text, or a null string when nothing
    // owns it.
    QString XSelection(const QString &selection);
    // Starts the program with the user's folders under `root` (which must exist) and the search
    // host mapped to the server; returns its window's id once it has the focus, or an empty
    // string.
    QString StartProgram(const LocalHttpServer &server, const QString &root);
    QString WaitForWindow();
    void Click(const QString &window, QPoint at, int button = 1);
    // Types the term into the search box and presses Enter.
    void Search(const QString &window, const QString &term);

    QString m_xdotool;
    QString m_xclip;
    QProcess m_program;
};

void TestEndToEnd::initTestCase()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        QFAIL("no X display: run this test under xvfb-run");
    m_xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    QVERIFY2(!m_xdotool.isEmpty(), "xdotool is missing (scripts/install-deps.sh installs it)");
    m_xclip = QStandardPaths::findExecutable(QStringLiteral("xclip"));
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

void TestEndToEnd::Click(const QString &window, QPoint at, int button)
{
    QVERIFY(XDoTool({QStringLiteral("mousemove"), QStringLiteral("--window"), window,
                     QString::number(at.x()), QString::number(at.y())}));
    QTest::qWait(200);
    QVERIFY(XDoTool({QStringLiteral("click"), QString::number(button)}));
}

QString TestEndToEnd::XSelection(const QString &selection)
{
    QProcess tool;
    tool.start(m_xclip, {QStringLiteral("-o"), QStringLiteral("-selection"), selection,
                         QStringLiteral("-t"), QStringLiteral("UTF8_STRING")});
    if (!tool.waitForFinished(20000) || tool.exitStatus() != QProcess::NormalExit
        || tool.exitCode() != 0)
        return {};
    return QString::fromUtf8(tool.readAllStandardOutput());
}

QString TestEndToEnd::StartProgram(const LocalHttpServer &server, const QString &root)
{
    QProcessEnvironment environment;
    for (const char *kept : {"PATH", "DISPLAY", "XAUTHORITY", "LANG", "LC_ALL"}) {
        if (qEnvironmentVariableIsSet(kept))
            environment.insert(QString::fromLatin1(kept), qEnvironmentVariable(kept));
    }
    const QDir folders(root);
    environment.insert(QStringLiteral("HOME"), folders.filePath(QStringLiteral("home")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), folders.filePath(QStringLiteral("cache")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folders.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), folders.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_STATE_HOME"), folders.filePath(QStringLiteral("state")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folders.filePath(QStringLiteral("runtime")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // Chromium's sandbox cannot start as root; as scripts/run.sh does there.
    if (qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        environment.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"),
                           qEnvironmentVariable("QTWEBENGINE_DISABLE_SANDBOX"));
    // Nothing but the search host is mapped, and only to this test's server; the engine's GPU
    // process runs as it would on a desktop.
    environment.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"),
                       QStringLiteral("--host-resolver-rules=\"MAP www.bing.com 127.0.0.1:%1\"")
                           .arg(server.Port()));

    m_program.setProcessEnvironment(environment);
    m_program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_program.setStandardOutputFile(QProcess::nullDevice());
    m_program.start(QStringLiteral(SIFTERRA_PROGRAM), {});
    if (!m_program.waitForStarted(20000)) {
        qWarning("%s", qPrintable(m_program.errorString()));
        return {};
    }

    const QString window = WaitForWindow();
    if (window.isEmpty()) {
        qWarning("no window; the program %s (exit code %d)",
                 m_program.state() == QProcess::Running ? "runs" : "ended", m_program.exitCode());
        return {};
    }
    // No window manager gives the window the focus: the test does.
    const auto focused = [&] {
        QString focus;
        return XDoTool({QStringLiteral("windowfocus"), window})
               && XDoTool({QStringLiteral("getwindowfocus")}, &focus) && focus == window;
    };
    QElapsedTimer clock;
    clock.start();
    while (!focused()) {
        if (clock.elapsed() > WindowTimeout)
            return {};
        QTest::qWait(200);
    }
    return window;
}

void TestEndToEnd::Search(const QString &window, const QString &term)
{
    // Into the search box (106, 22 in the options group, under the banner and the tabs), type
    // the term and press Enter.
    Click(window, QPoint(106 + 88, 97 + 25 + 22 + 11));
    if (QTest::currentTestFailed())
        return;
    QVERIFY(XDoTool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("50"), term}));
    QVERIFY(XDoTool({QStringLiteral("key"), QStringLiteral("Return")}));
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

    // A user's folders, fresh and empty.
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QStringList folders{QStringLiteral("home"), QStringLiteral("cache"), QStringLiteral("config"),
                              QStringLiteral("data"), QStringLiteral("state"), QStringLiteral("runtime")};
    for (const QString &folder : folders)
        QVERIFY(QDir(root.path()).mkdir(folder));
    QFile::setPermissions(root.filePath(QStringLiteral("runtime")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    const QString window = StartProgram(server, root.path());
    QVERIFY2(!window.isEmpty(), "the window never appeared or never took the focus");
    Search(window, term);
    if (QTest::currentTestFailed())
        return;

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

// A record's menu, opened with the right mouse button, copies the share's address with its
// extraction code to the clipboard, where another program finds it.
void TestEndToEnd::a_record_copied_from_its_menu_reaches_the_clipboard()
{
    QVERIFY2(!m_xclip.isEmpty(), "xclip is missing (scripts/install-deps.sh installs it)");
    LocalHttpServer server;
    QVERIFY2(server.IsListening(), qPrintable(server.ErrorString()));
    const QString share = QStringLiteral("https://pan.baidu.com/s/1AbCdEfGhIjKlMnOpQr-St_u");
    const QString expected = share + QStringLiteral("?pwd=x1y2");
    server.ServeHtml(QStringLiteral("/search"),
                     Html(QStringLiteral("<ol id=\"b_results\"><li class=\"b_algo\"><h2><a href=\"%1\">"
                                         "线性代数 习题解答</a></h2><p>网盘分享的文件 提取码：x1y2</p></li></ol>")
                              .arg(share)));

    QTemporaryDir root;
    QVERIFY(root.isValid());
    for (const char *folder : {"home", "cache", "config", "data", "state", "runtime"})
        QVERIFY(QDir(root.path()).mkdir(QString::fromLatin1(folder)));
    QFile::setPermissions(root.filePath(QStringLiteral("runtime")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString window = StartProgram(server, root.path());
    QVERIFY2(!window.isEmpty(), "the window never appeared or never took the focus");
    Search(window, QStringLiteral("algebra"));
    if (QTest::currentTestFailed())
        return;
    QTRY_VERIFY_WITH_TIMEOUT(!server.RequestsFor(QStringLiteral("/search")).isEmpty(), SearchTimeout);

    // The first row of the result list (2, 14 in its group box, which sits 63 down the options
    // page). Until the record is listed there is no record to copy: try again a while.
    const QPoint firstRow(2 + 150, 97 + 25 + 63 + 14 + 12);
    QString copied;
    QElapsedTimer clock;
    clock.start();
    while (copied != expected && clock.elapsed() < SearchTimeout) {
        Click(window, firstRow, 3);
        if (QTest::currentTestFailed())
            return;
        QTest::qWait(500);
        // 打开, then 复制链接.
        QVERIFY(XDoTool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("100"),
                         QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Return")}));
        QTest::qWait(500);
        copied = XSelection(QStringLiteral("clipboard"));
        if (copied != expected) {
            XDoTool({QStringLiteral("key"), QStringLiteral("Escape")});
            QTest::qWait(1000);
        }
    }
    QCOMPARE(copied, expected);
    // The clipboard only: the selection a middle click pastes is left alone.
    QVERIFY(XSelection(QStringLiteral("primary")) != expected);

    Click(window, QPoint(603 + 37, 528 + 12));
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(m_program.waitForFinished(ExitTimeout), "the program did not end");
    QCOMPARE(m_program.exitCode(), 0);
}

QTEST_GUILESS_MAIN(TestEndToEnd)
#include "tst_end_to_end.moc"
