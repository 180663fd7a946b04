// Runs the built program itself on a real X display (Xvfb, the xcb platform, not offscreen),
// drives its window from outside with xdotool, and checks what a whole run leaves on disk.
// Run under xvfb-run (see CMakeLists.txt); the program's web engine reaches the search host at
// this test's local server, and one of the engine's other hosts at a local TLS server.

#include "LocalHttpServer.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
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

// Makes a self-signed certificate and its key for `host` in `folder` with the openssl command;
// false when it failed.
bool MakeCertificate(const QString &folder, const QString &host, QSslCertificate *certificate,
                     QSslKey *key)
{
    const QString certificateFile = QDir(folder).filePath(QStringLiteral("certificate.pem"));
    const QString keyFile = QDir(folder).filePath(QStringLiteral("key.pem"));
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"),
                   QStringLiteral("2"), QStringLiteral("-subj"), u"/CN="_qs + host,
                   QStringLiteral("-addext"), u"subjectAltName=DNS:"_qs + host,
                   QStringLiteral("-keyout"), keyFile, QStringLiteral("-out"), certificateFile});
    if (!openssl.waitForFinished(60000) || openssl.exitStatus() != QProcess::NormalExit
        || openssl.exitCode() != 0) {
        qWarning("openssl: %s", openssl.readAllStandardError().constData());
        return false;
    }
    QFile certificateData(certificateFile);
    QFile keyData(keyFile);
    if (!certificateData.open(QIODevice::ReadOnly) || !keyData.open(QIODevice::ReadOnly))
        return false;
    *certificate = QSslCertificate(&certificateData, QSsl::Pem);
    *key = QSslKey(&keyData, QSsl::Rsa, QSsl::Pem);
    return !certificate->isNull() && !key->isNull();
}

// The folders of a user's that the program must leave as it found them.
const QStringList UserFolders{QStringLiteral("home"),  QStringLiteral("tmp"),
                              QStringLiteral("cache"), QStringLiteral("config"),
                              QStringLiteral("data"),  QStringLiteral("state"),
                              QStringLiteral("runtime")};

// The shares of the tests' searches as the netdisk shows them: the first gone, the second live.
// Nothing in the search results says so.
void ServeShares(LocalHttpServer &server)
{
    server.ServeHtml(QStringLiteral("/share/link"),
                     QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>百度网盘-链接不存在"
                                    "</title></head><body></body></html>"),
                     {{QStringLiteral("shareid"), QStringLiteral("1")}});
    server.ServeHtml(QStringLiteral("/share/link"),
                     QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>two.zip_免费高速下载|"
                                    "百度网盘-分享无限制</title></head><body></body></html>"),
                     {{QStringLiteral("shareid"), QStringLiteral("2")}});
}

} // namespace

class TestEndToEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void a_whole_run_leaves_nothing_on_disk();
    void a_start_and_a_search_print_nothing();
    void a_record_copied_from_its_menu_reaches_the_clipboard();
    void checks_tell_which_shares_are_gone();

private:
    QProcessEnvironment UserEnvironment(const QString &root, const QString &resolverRules);
    QString StartAndSearch(const QProcessEnvironment &environment, const QString &term);
    void Quit(const QString &window);
    // Runs xdotool with the arguments; false when it failed.
    bool XDoTool(const QStringList &arguments, QString *output = nullptr);
    QString WaitForWindow();
    void Click(const QString &window, QPoint at, int button = 1);
    // What the X selection (CLIPBOARD or PRIMARY) holds as text, or a null string when nothing
    // owns it.
    QString XSelection(const QString &selection);

    QString m_xdotool;
    QString m_xclip;
    QProcess m_program;
    QByteArray m_stderr; // what the program printed on stderr, when it is not forwarded
};

void TestEndToEnd::initTestCase()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        QFAIL("no X display: run this test under xvfb-run");
    m_xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    QVERIFY2(!m_xdotool.isEmpty(), "xdotool is missing (scripts/install-deps.sh installs it)");
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty(),
             "openssl is missing (scripts/install-deps.sh installs it)");
    QVERIFY2(QSslSocket::supportsSsl(), "Qt has no TLS backend");
    m_xclip = QStandardPaths::findExecutable(QStringLiteral("xclip"));
    QVERIFY2(QFileInfo(QStringLiteral(SIFTERRA_PROGRAM)).isExecutable(), SIFTERRA_PROGRAM);
    // Read as it comes, so that the program never waits for a full pipe.
    connect(&m_program, &QProcess::readyReadStandardError, this,
            [this] { m_stderr += m_program.readAllStandardError(); });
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

// Fresh, empty folders for a user under `root`, and that user's environment for the program,
// with the engine's hosts mapped as `resolverRules` say.
QProcessEnvironment TestEndToEnd::UserEnvironment(const QString &root, const QString &resolverRules)
{
    for (const QString &folder : UserFolders)
        QDir(root).mkdir(folder);
    QFile::setPermissions(QDir(root).filePath(QStringLiteral("runtime")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QDir folders(root);
    QProcessEnvironment environment;
    for (const char *kept : {"PATH", "DISPLAY", "XAUTHORITY", "LANG", "LC_ALL"}) {
        if (qEnvironmentVariableIsSet(kept))
            environment.insert(QString::fromLatin1(kept), qEnvironmentVariable(kept));
    }
    environment.insert(QStringLiteral("HOME"), folders.filePath(QStringLiteral("home")));
    environment.insert(QStringLiteral("TMPDIR"), folders.filePath(QStringLiteral("tmp")));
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
    // Nothing but the hosts named is mapped, and only to this test's servers; the engine's GPU
    // process runs as it would on a desktop.
    environment.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"),
                       QStringLiteral("--host-resolver-rules=\"%1\"").arg(resolverRules));
    return environment;
}

// Starts the program, types the term into its search box and presses Enter; returns the
// window's id.
QString TestEndToEnd::StartAndSearch(const QProcessEnvironment &environment, const QString &term)
{
    m_program.setProcessEnvironment(environment);
    m_program.setStandardOutputFile(QProcess::nullDevice());
    m_program.start(QStringLiteral(SIFTERRA_PROGRAM), {});
    if (!m_program.waitForStarted(20000)) {
        qWarning("%s", qPrintable(m_program.errorString()));
        return {};
    }
    const QString window = WaitForWindow();
    if (window.isEmpty()) {
        qWarning("the window never appeared");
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
    while (!focused() && clock.elapsed() < WindowTimeout)
        QTest::qWait(200);
    // Into the search box (106, 22 in the options group, under the banner and the tabs), type
    // the term and press Enter.
    Click(window, QPoint(106 + 88, 97 + 25 + 22 + 11));
    if (QTest::currentTestFailed()
        || !XDoTool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("50"), term})
        || !XDoTool({QStringLiteral("key"), QStringLiteral("Return")}))
        return {};
    return window;
}

// 退出 closes the window and ends the program.
void TestEndToEnd::Quit(const QString &window)
{
    QVERIFY2(m_program.state() == QProcess::Running,
             qPrintable(QStringLiteral("the program ended before it was closed (exit code %1)")
                            .arg(m_program.exitCode())));
    Click(window, QPoint(603 + 37, 528 + 12));
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(m_program.waitForFinished(ExitTimeout), "the program did not end");
    QCOMPARE(m_program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_program.exitCode(), 0);
}

// A whole run: a search whose first page also loads a script over https, then a found share
// opened in the desktop's browser.
void TestEndToEnd::a_whole_run_leaves_nothing_on_disk()
{
    LocalHttpServer server;
    QVERIFY2(server.IsListening(), qPrintable(server.ErrorString()));

    // The engine's real pages are all https, and its first secure connection sets up its
    // certificate store. This server's certificate, made for this run, is refused; the engine
    // has connected all the same.
    QTemporaryDir tlsFolder;
    QVERIFY(tlsFolder.isValid());
    const QString secureHost = QStringLiteral("r.bing.com");
    QSslCertificate certificate;
    QSslKey key;
    QVERIFY(MakeCertificate(tlsFolder.path(), secureHost, &certificate, &key));
    QSslServer secureServer;
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(certificate);
    tls.setPrivateKey(key);
    secureServer.setSslConfiguration(tls);
    int handshakes = 0;
    connect(&secureServer, &QSslServer::startedEncryptionHandshake, this, [&] { ++handshakes; });
    QVERIFY2(secureServer.listen(QHostAddress::LocalHost), qPrintable(secureServer.errorString()));

    const QString term = QStringLiteral("atlas");
    server.ServeHtml(QStringLiteral("/search"),
                     Html(QStringLiteral("<script src=\"https://%2/rs/results.js\"></script>"
                                         "<a href=\"http://pan.baidu.com/share/link?shareid=1\">one</a>"
                                         "<a href=\"/search?q=%1&amp;first=11\">2</a>")
                              .arg(term, secureHost)));
    server.ServeHtml(QStringLiteral("/search"),
                     Html(QStringLiteral("<a href=\"http://pan.baidu.com/share/link?shareid=2\">two</a>")),
                     {{QStringLiteral("first"), QStringLiteral("11")}});
    ServeShares(server);

    // A user's folders, the temporary folder among them: whatever the program keeps there
    // while it runs is gone after.
    QTemporaryDir root;
    QVERIFY(root.isValid());
    QProcessEnvironment environment = UserEnvironment(
        root.path(), QStringLiteral("MAP www.bing.com 127.0.0.1:%1,MAP pan.baidu.com 127.0.0.1:%1,"
                                    "MAP %2 127.0.0.1:%3")
                         .arg(server.Port())
                         .arg(secureHost)
                         .arg(secureServer.serverPort()));
    const QString home = environment.value(QStringLiteral("HOME"));

    // The desktop's opener, as the program finds it on the PATH: it notes the home folder it
    // was started with and the address.
    QTemporaryDir desktop;
    QVERIFY(desktop.isValid());
    const QString openedFile = desktop.filePath(QStringLiteral("opened"));
    {
        QFile opener(desktop.filePath(QStringLiteral("xdg-open")));
        QVERIFY(opener.open(QIODevice::WriteOnly));
        opener.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n%s\\n' \"$HOME\" \"$1\" > '%1'\n")
                         .arg(openedFile)
                         .toUtf8());
        opener.close();
        QVERIFY(opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    environment.insert(QStringLiteral("PATH"),
                       desktop.path() + u':' + environment.value(QStringLiteral("PATH")));

    m_program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const QString window = StartAndSearch(environment, term);
    QVERIFY(!window.isEmpty());

    // The first result page, then the page its link leads to: the hidden page was loaded and
    // read.
    QTRY_VERIFY_WITH_TIMEOUT(!server.RequestsFor(QStringLiteral("/search")).isEmpty(), SearchTimeout);
    const LocalHttpServer::Request first = server.RequestsFor(QStringLiteral("/search")).first();
    QCOMPARE(first.QueryValue(QStringLiteral("q")), QStringLiteral("site:pan.baidu.com/ ") + term);
    QTRY_VERIFY_WITH_TIMEOUT(server.RequestsFor(QStringLiteral("/search")).size() >= 2, SearchTimeout);
    QCOMPARE(server.RequestsFor(QStringLiteral("/search")).at(1).QueryValue(QStringLiteral("first")),
             QStringLiteral("11"));
    QTRY_VERIFY_WITH_TIMEOUT(handshakes > 0, SearchTimeout);
    // Once the search has run out of pages, each share is visited once, on the netdisk's host,
    // in the order found, and nothing goes anywhere else.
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
    // Nothing under HOME while the program runs, after a secure connection.
    QVERIFY2(Entries(home).isEmpty(), qPrintable(Entries(home).join(u", "_qs)));

    // The first share, double-clicked, opens in the desktop's browser, which sees the user's
    // home. (The results' list lies at 2, 14 in its group, at 0, 63 under the options.)
    const QPoint firstRecord(2 + 100, 97 + 25 + 63 + 14 + 12);
    QVERIFY(XDoTool({QStringLiteral("mousemove"), QStringLiteral("--window"), window,
                     QString::number(firstRecord.x()), QString::number(firstRecord.y())}));
    QTest::qWait(200);
    QVERIFY(XDoTool({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
                     QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")}));
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(openedFile).size() > 0, WindowTimeout);
    QFile opened(openedFile);
    QVERIFY(opened.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(opened.readAll()).split(u'\n', Qt::SkipEmptyParts),
             (QStringList{home, QStringLiteral("http://pan.baidu.com/share/link?shareid=1")}));

    Quit(window);
    if (QTest::currentTestFailed())
        return;
    for (const QString &folder : UserFolders) {
        const QStringList left = Entries(root.filePath(folder));
        QVERIFY2(left.isEmpty(), qPrintable(folder + u": "_qs + left.join(u", "_qs)));
    }
}

// A start, a search through its pages and an exit as a user makes them print nothing on
// stderr. (Only the engine's own notice that the test turned its sandbox off, as root, may be
// there.)
void TestEndToEnd::a_start_and_a_search_print_nothing()
{
    LocalHttpServer server;
    QVERIFY2(server.IsListening(), qPrintable(server.ErrorString()));
    const QString term = QStringLiteral("quiet");
    server.ServeHtml(QStringLiteral("/search"),
                     Html(QStringLiteral("<a href=\"http://pan.baidu.com/share/link?shareid=1\">one</a>"
                                         "<a href=\"/search?q=%1&amp;first=11\">2</a>")
                              .arg(term)));
    server.ServeHtml(QStringLiteral("/search"),
                     Html(QStringLiteral("<a href=\"http://pan.baidu.com/share/link?shareid=2\">two</a>")),
                     {{QStringLiteral("first"), QStringLiteral("11")}});
    QTemporaryDir root;
    QVERIFY(root.isValid());

    m_program.setProcessChannelMode(QProcess::SeparateChannels);
    m_stderr.clear();
    const QString window = StartAndSearch(
        UserEnvironment(root.path(), QStringLiteral("MAP www.bing.com 127.0.0.1:%1").arg(server.Port())),
        term);
    QVERIFY(!window.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(server.RequestsFor(QStringLiteral("/search")).size() >= 2, SearchTimeout);
    QTest::qWait(8000);
    Quit(window);
    if (QTest::currentTestFailed())
        return;

    m_stderr += m_program.readAllStandardError();
    QStringList printed = QString::fromLocal8Bit(m_stderr).split(u'\n');
    printed.removeAll(QString());
    if (qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        printed.removeAll(QStringLiteral("Sandboxing disabled by user."));
    QVERIFY2(printed.isEmpty(), qPrintable(printed.join(u'\n')));
}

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
    const QString window = StartAndSearch(
        UserEnvironment(root.path(), QStringLiteral("MAP www.bing.com 127.0.0.1:%1").arg(server.Port())),
        QStringLiteral("algebra"));
    QVERIFY2(!window.isEmpty(), "the window never appeared or the search could not be typed");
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
        // 打开, 查看详情, then 复制链接.
        QVERIFY(XDoTool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("100"),
                         QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Down"),
                         QStringLiteral("Return")}));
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

    Quit(window);
}

// Two shares the results say nothing of: once visited, the first is gone and the second opens.
// 复制全部链接 copies every record that is not gone, so the clipboard tells what the checks found.
void TestEndToEnd::checks_tell_which_shares_are_gone()
{
    QVERIFY2(!m_xclip.isEmpty(), "xclip is missing (scripts/install-deps.sh installs it)");
    LocalHttpServer server;
    QVERIFY2(server.IsListening(), qPrintable(server.ErrorString()));
    const QString term = QStringLiteral("atlas");
    server.ServeHtml(QStringLiteral("/search"),
                     Html(QStringLiteral("<a href=\"http://pan.baidu.com/share/link?shareid=1\">one</a>"
                                         "<a href=\"http://pan.baidu.com/share/link?shareid=2\">two</a>")));
    ServeShares(server);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    m_program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const QString window = StartAndSearch(
        UserEnvironment(root.path(), QStringLiteral("MAP www.bing.com 127.0.0.1:%1,"
                                                    "MAP pan.baidu.com 127.0.0.1:%1")
                                         .arg(server.Port())),
        term);
    QVERIFY2(!window.isEmpty(), "the window never appeared or the search could not be typed");
    QTRY_COMPARE_WITH_TIMEOUT(server.RequestsFor(QStringLiteral("/share/link")).size(), 2, SearchTimeout);

    // 复制全部链接 from the first record's menu, again until the second check's answer is in.
    const QString expected = QStringLiteral("two http://pan.baidu.com/share/link?shareid=2");
    const QPoint firstRow(2 + 150, 97 + 25 + 63 + 14 + 12);
    QString copied;
    QElapsedTimer clock;
    clock.start();
    while (copied != expected && clock.elapsed() < SearchTimeout) {
        Click(window, firstRow, 3);
        if (QTest::currentTestFailed())
            return;
        QTest::qWait(500);
        // 打开, 查看详情, 复制链接, then 复制全部链接.
        QVERIFY(XDoTool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("100"),
                         QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Down"),
                         QStringLiteral("Down"), QStringLiteral("Return")}));
        QTest::qWait(500);
        copied = XSelection(QStringLiteral("clipboard")).trimmed();
        if (copied != expected) {
            XDoTool({QStringLiteral("key"), QStringLiteral("Escape")});
            QTest::qWait(1000);
        }
    }
    QCOMPARE(copied, expected);
    Quit(window);
}

QTEST_GUILESS_MAIN(TestEndToEnd)
#include "tst_end_to_end.moc"
