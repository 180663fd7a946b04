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

#include <xcb/xcb.h>

#include <csignal>
#include <cstdlib>
#include <sys/inotify.h>
#include <unistd.h>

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

// Makes `server` listen on 127.0.0.1 for `host`, with a certificate made for this run in
// `folder`; false when it failed. The engine refuses the certificate, and has set up its
// certificate store by then.
bool ListenSecurely(QSslServer &server, const QString &host, const QString &folder)
{
    QSslCertificate certificate;
    QSslKey key;
    if (!MakeCertificate(folder, host, &certificate, &key))
        return false;
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(certificate);
    tls.setPrivateKey(key);
    server.setSslConfiguration(tls);
    return server.listen(QHostAddress::LocalHost);
}

// A search's local servers: the engine's search host, and one of the engine's other hosts over
// https. The first result page loads a script from the second: the engine's first secure
// connection sets up its certificate store in its home (the certificate, made for this run, is
// refused; the engine has connected all the same).
struct SecureSearch
{
    LocalHttpServer server;
    QTemporaryDir tlsFolder;
    QSslServer secureServer;
    int handshakes = 0;
    const QString secureHost = QStringLiteral("r.bing.com");

    SecureSearch()
    {
        QObject::connect(&secureServer, &QSslServer::startedEncryptionHandshake,
                         [this] { ++handshakes; });
    }

    // False, with the reason in `error`, when a server could not listen.
    bool Listen(QString *error)
    {
        if (!server.IsListening()) {
            *error = server.ErrorString();
            return false;
        }
        if (!tlsFolder.isValid() || !ListenSecurely(secureServer, secureHost, tlsFolder.path())) {
            *error = secureServer.errorString();
            return false;
        }
        return true;
    }

    // The first result page: the script, then `links`.
    void ServeFirstPage(const QString &links)
    {
        server.ServeHtml(QStringLiteral("/search"),
                         Html(QStringLiteral("<script src=\"https://%1/rs/results.js\"></script>")
                                  .arg(secureHost)
                              + links));
    }

    // Both servers' hosts mapped, and the `others` to the search host's server as well.
    QString ResolverRules(const QStringList &others = {}) const
    {
        QStringList rules{QStringLiteral("MAP www.bing.com 127.0.0.1:%1").arg(server.Port()),
                          QStringLiteral("MAP %1 127.0.0.1:%2").arg(secureHost).arg(secureServer.serverPort())};
        for (const QString &host : others)
            rules.append(QStringLiteral("MAP %1 127.0.0.1:%2").arg(host).arg(server.Port()));
        return rules.join(u',');
    }
};

// What is left in the user's folders under `root`, or an empty string.
QString LeftInUserFolders(const QString &root)
{
    QStringList left;
    for (const QString &folder : UserFolders) {
        const QStringList entries = Entries(QDir(root).filePath(folder));
        if (!entries.isEmpty())
            left.append(folder + u": "_qs + entries.join(u", "_qs));
    }
    return left.join(u"; "_qs);
}

// The engine's folders in `place`, by name.
QStringList EngineFolders(const QString &place)
{
    return QDir(place).entryList({QStringLiteral("sifterra-engine-*")},
                                 QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
}

// The number of a process that has just ended, or 0.
qint64 EndedProcess()
{
    QProcess process;
    process.start(QStringLiteral("true"), {});
    if (!process.waitForStarted(20000))
        return 0;
    const qint64 pid = process.processId();
    return process.waitForFinished(20000) ? pid : 0;
}

// The processes whose parent is `pid`.
QList<qint64> ChildProcesses(qint64 pid)
{
    QList<qint64> children;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 candidate = entry.toLongLong(&number);
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold blanks and parentheses.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields.at(1).toLongLong() == pid)
            children.append(candidate);
    }
    return children;
}

// Where a colour shows in an area of the X screen, as the X server has it now: how many pixels
// have it, and their centre.
struct ColourPatch
{
    qsizetype pixels = 0;
    QPoint centre;
};

ColourPatch FindColour(const QRect &area, QRgb colour)
{
    ColourPatch patch;
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return patch;
    }
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const QRect shown = area.intersected(QRect(0, 0, screen->width_in_pixels, screen->height_in_pixels));
    xcb_get_image_reply_t *image = xcb_get_image_reply(
        connection,
        xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, qint16(shown.x()),
                      qint16(shown.y()), quint16(shown.width()), quint16(shown.height()), ~0u),
        nullptr);
    // A 24-bit screen keeps a pixel in 32 bits, blue first.
    if (image && xcb_get_image_data_length(image) == shown.width() * shown.height() * 4) {
        const uint8_t *data = xcb_get_image_data(image);
        qint64 sumX = 0;
        qint64 sumY = 0;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                const uint8_t *pixel = data + 4 * (y * shown.width() + x);
                if (qAbs(pixel[0] - qBlue(colour)) <= 2 && qAbs(pixel[1] - qGreen(colour)) <= 2
                    && qAbs(pixel[2] - qRed(colour)) <= 2) {
                    ++patch.pixels;
                    sumX += x;
                    sumY += y;
                }
            }
        }
        if (patch.pixels > 0)
            patch.centre = QPoint(int(sumX / patch.pixels), int(sumY / patch.pixels)) + shown.topLeft()
                           - area.topLeft();
    }
    std::free(image);
    xcb_disconnect(connection);
    return patch;
}

// Notes the windows put on the X screen from its making on, other than pop-ups and tool tips
// (which the window manager never sees): a window that shows only for a moment is seen too.
class MapWatch
{
public:
    MapWatch()
        : m_connection(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(m_connection))
            return;
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_connection);
    }
    ~MapWatch() { xcb_disconnect(m_connection); }

    bool IsOpen() const { return !xcb_connection_has_error(m_connection); }

    // The windows mapped since the last call.
    QList<xcb_window_t> Mapped()
    {
        QList<xcb_window_t> mapped;
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
            if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
                const auto *map = reinterpret_cast<xcb_map_notify_event_t *>(event);
                if (!map->override_redirect)
                    mapped.append(map->window);
            }
            std::free(event);
        }
        return mapped;
    }

private:
    xcb_connection_t *m_connection;
};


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
    void a_signal_ends_the_program_in_order_data();
    void a_signal_ends_the_program_in_order();
    void losing_the_x_server_leaves_no_folder();
    void a_start_removes_folders_of_ended_runs();
    void without_a_private_folder_the_engine_never_starts();
    void the_users_cursor_theme_is_found_once_the_engine_runs();
    void the_check_window_shows_its_page_and_opens_no_dialog();

private:
    QProcessEnvironment UserEnvironment(const QString &root, const QString &resolverRules);
    // Starts the program; returns its window's id once it is shown and has the focus.
    QString Start(const QProcessEnvironment &environment);
    // Types the term into the search box and presses Enter.
    void SearchIn(const QString &window, const QString &term);
    QString StartAndSearch(const QProcessEnvironment &environment, const QString &term);
    void Quit(const QString &window);
    // Serves a search with one share; returns the environment of a user with folders under `root`.
    QProcessEnvironment OneShareSearch(LocalHttpServer &server, const QTemporaryDir &root);
    // The engine's one folder under `runtime` is this run's and holds its certificate store.
    void ExpectEngineFolderWithStore(const QString &runtime);
    // Runs xdotool with the arguments; false when it failed.
    bool XDoTool(const QStringList &arguments, QString *output = nullptr);
    QString WaitForWindow();
    void Click(const QString &window, QPoint at, int button = 1);
    // What the X selection (CLIPBOARD or PRIMARY) holds as text, or a null string when nothing
    // owns it.
    QString XSelection(const QString &selection);

    QString m_xdotool;
    QString m_xclip;
    QString m_display; // the X display to drive, when not the test's own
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
    if (!m_display.isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), m_display);
        tool.setProcessEnvironment(environment);
    }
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

QString TestEndToEnd::Start(const QProcessEnvironment &environment)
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
    return window;
}

void TestEndToEnd::SearchIn(const QString &window, const QString &term)
{
    // Into the search box (106, 22 in the options group, under the banner and the tabs), type
    // the term and press Enter.
    Click(window, QPoint(106 + 88, 97 + 25 + 22 + 11));
    if (QTest::currentTestFailed())
        return;
    QVERIFY(XDoTool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("50"), term}));
    QVERIFY(XDoTool({QStringLiteral("key"), QStringLiteral("Return")}));
}

// Starts the program, types the term into its search box and presses Enter; returns the
// window's id.
QString TestEndToEnd::StartAndSearch(const QProcessEnvironment &environment, const QString &term)
{
    const QString window = Start(environment);
    if (window.isEmpty())
        return {};
    SearchIn(window, term);
    return QTest::currentTestFailed() ? QString() : window;
}

QProcessEnvironment TestEndToEnd::OneShareSearch(LocalHttpServer &server, const QTemporaryDir &root)
{
    [&] {
        QVERIFY2(server.IsListening(), qPrintable(server.ErrorString()));
        QVERIFY(root.isValid());
    }();
    server.ServeHtml(QStringLiteral("/search"),
                     Html(QStringLiteral("<a href=\"http://pan.baidu.com/share/link?shareid=1\">one</a>")));
    return UserEnvironment(root.path(),
                           QStringLiteral("MAP www.bing.com 127.0.0.1:%1").arg(server.Port()));
}

void TestEndToEnd::ExpectEngineFolderWithStore(const QString &runtime)
{
    const QStringList folders = EngineFolders(runtime);
    QCOMPARE(folders.size(), 1);
    QVERIFY2(folders.first().startsWith(QStringLiteral("sifterra-engine-%1-").arg(m_program.processId())),
             qPrintable(folders.first()));
    QTRY_VERIFY_WITH_TIMEOUT(
        QFileInfo(QDir(runtime).filePath(folders.first() + QStringLiteral("/.pki/nssdb"))).isDir(),
        SearchTimeout);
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
    SecureSearch search;
    QString error;
    QVERIFY2(search.Listen(&error), qPrintable(error));
    LocalHttpServer &server = search.server;
    const QString term = QStringLiteral("atlas");
    search.ServeFirstPage(QStringLiteral("<a href=\"http://pan.baidu.com/share/link?shareid=1\">one</a>"
                                         "<a href=\"/search?q=%1&amp;first=11\">2</a>")
                              .arg(term));
    server.ServeHtml(QStringLiteral("/search"),
                     Html(QStringLiteral("<a href=\"http://pan.baidu.com/share/link?shareid=2\">two</a>")),
                     {{QStringLiteral("first"), QStringLiteral("11")}});
    ServeShares(server);

    // A user's folders, the temporary folder among them: whatever the program keeps there
    // while it runs is gone after.
    QTemporaryDir root;
    QVERIFY(root.isValid());
    QProcessEnvironment environment
        = UserEnvironment(root.path(), search.ResolverRules({QStringLiteral("pan.baidu.com")}));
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
    QTRY_VERIFY_WITH_TIMEOUT(search.handshakes > 0, SearchTimeout);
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
    QCOMPARE(LeftInUserFolders(root.path()), QString());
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

// A search has set up the engine's certificate store in its private folder, under
// $XDG_RUNTIME_DIR; a signal then ends the program as closing its window does, and the folder
// goes with it.
void TestEndToEnd::a_signal_ends_the_program_in_order_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGHUP") << int(SIGHUP);
    QTest::newRow("SIGINT") << int(SIGINT);
}

void TestEndToEnd::a_signal_ends_the_program_in_order()
{
    QFETCH(int, signal);
    SecureSearch search;
    QString error;
    QVERIFY2(search.Listen(&error), qPrintable(error));
    search.ServeFirstPage(QStringLiteral("<a href=\"http://pan.baidu.com/share/link?shareid=1\">one</a>"));

    QTemporaryDir root;
    QVERIFY(root.isValid());
    m_program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const QString window = StartAndSearch(UserEnvironment(root.path(), search.ResolverRules()),
                                          QStringLiteral("atlas"));
    QVERIFY(!window.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(search.handshakes > 0, SearchTimeout);
    ExpectEngineFolderWithStore(root.filePath(QStringLiteral("runtime")));
    if (QTest::currentTestFailed())
        return;

    QVERIFY(::kill(pid_t(m_program.processId()), signal) == 0);
    QVERIFY2(m_program.waitForFinished(ExitTimeout), "the program did not end");
    QCOMPARE(m_program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_program.exitCode(), 128 + signal);
    QCOMPARE(LeftInUserFolders(root.path()), QString());
}

// The program runs on an X server of its own, which goes away after a search: the window
// system's library ends the program, and the engine's folder goes with it.
void TestEndToEnd::losing_the_x_server_leaves_no_folder()
{
    QProcess xserver;
    xserver.setStandardErrorFile(QProcess::nullDevice());
    xserver.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                           QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                                           QStringLiteral("-screen"), QStringLiteral("0"),
                                           QStringLiteral("1280x1024x24")});
    QVERIFY2(xserver.waitForStarted(20000), "Xvfb could not be started");
    QTRY_VERIFY_WITH_TIMEOUT(xserver.canReadLine(), WindowTimeout);
    m_display = u':' + QString::fromLatin1(xserver.readLine().trimmed());
    const auto cleanup = qScopeGuard([&] {
        m_display.clear();
        xserver.terminate();
        xserver.waitForFinished(10000);
    });

    SecureSearch search;
    QString error;
    QVERIFY2(search.Listen(&error), qPrintable(error));
    search.ServeFirstPage(QStringLiteral("<a href=\"http://pan.baidu.com/share/link?shareid=1\">one</a>"));

    QTemporaryDir root;
    QVERIFY(root.isValid());
    QProcessEnvironment environment = UserEnvironment(root.path(), search.ResolverRules());
    environment.insert(QStringLiteral("DISPLAY"), m_display);
    environment.remove(QStringLiteral("XAUTHORITY"));
    m_program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const QString window = StartAndSearch(environment, QStringLiteral("atlas"));
    QVERIFY(!window.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(search.handshakes > 0, SearchTimeout);
    ExpectEngineFolderWithStore(root.filePath(QStringLiteral("runtime")));
    if (QTest::currentTestFailed())
        return;

    xserver.terminate();
    QVERIFY(xserver.waitForFinished(20000));
    QVERIFY2(m_program.waitForFinished(ExitTimeout), "the program did not end with its X server");
    QCOMPARE(m_program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(LeftInUserFolders(root.path()), QString());
}

// Folders of earlier runs that ended without removing theirs (killed outright, say) go at the
// next start; a folder that is not such a run's stays.
void TestEndToEnd::a_start_removes_folders_of_ended_runs()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QProcessEnvironment environment = UserEnvironment(root.path(), QStringLiteral("MAP www.bing.com ~NOTFOUND"));
    const QString runtime = root.filePath(QStringLiteral("runtime"));
    const QString temporary = root.filePath(QStringLiteral("tmp"));
    const qint64 ended = EndedProcess();
    QVERIFY(ended > 0);
    const auto makeFolder = [](const QString &path) {
        QDir().mkpath(path + QStringLiteral("/.pki/nssdb"));
        QFile file(path + QStringLiteral("/.pki/nssdb/cert9.db"));
        QVERIFY(file.open(QIODevice::WriteOnly));
    };
    makeFolder(runtime + QStringLiteral("/sifterra-engine-%1-aB3dE9").arg(ended));
    makeFolder(temporary + QStringLiteral("/sifterra-engine-%1-Zz0000").arg(ended));
    makeFolder(runtime + QStringLiteral("/sifterra-engine-notes"));

    m_program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const QString window = Start(environment);
    QVERIFY(!window.isEmpty());
    QStringList left = EngineFolders(runtime);
    QCOMPARE(left.size(), 2);
    QVERIFY(left.removeAll(QStringLiteral("sifterra-engine-notes")) == 1);
    QVERIFY2(left.first().startsWith(QStringLiteral("sifterra-engine-%1-").arg(m_program.processId())),
             qPrintable(left.first()));
    QCOMPARE(EngineFolders(temporary), QStringList());
    QVERIFY(QFileInfo::exists(runtime + QStringLiteral("/sifterra-engine-notes/.pki/nssdb/cert9.db")));

    Quit(window);
    QCOMPARE(EngineFolders(runtime), QStringList{QStringLiteral("sifterra-engine-notes")});
}

// Neither $XDG_RUNTIME_DIR nor the temporary folder takes a folder: the program says so once,
// starts no engine (so nothing can write under the home), and searches nothing.
void TestEndToEnd::without_a_private_folder_the_engine_never_starts()
{
    LocalHttpServer server;
    QTemporaryDir root;
    QProcessEnvironment environment = OneShareSearch(server, root);
    if (QTest::currentTestFailed())
        return;
    const QString blocked = root.filePath(QStringLiteral("blocked"));
    {
        QFile file(blocked);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), blocked + QStringLiteral("/runtime"));
    environment.insert(QStringLiteral("TMPDIR"), blocked + QStringLiteral("/tmp"));

    m_program.setProcessChannelMode(QProcess::SeparateChannels);
    m_stderr.clear();
    const QString window = StartAndSearch(environment, QStringLiteral("atlas"));
    QVERIFY(!window.isEmpty());
    // Long enough for the engine to have started and the search to have asked for its page.
    QTest::qWait(8000);
    QVERIFY(server.Requests().isEmpty());
    const QList<qint64> children = ChildProcesses(m_program.processId());
    QVERIFY2(children.isEmpty(), qPrintable(QStringLiteral("%1 processes started").arg(children.size())));
    Quit(window);
    if (QTest::currentTestFailed())
        return;

    m_stderr += m_program.readAllStandardError();
    QStringList printed = QString::fromLocal8Bit(m_stderr).split(u'\n');
    printed.removeAll(QString());
    // Qt reports the unusable runtime folder itself; the program says why it cannot search, once.
    printed.removeIf([](const QString &line) { return line.startsWith(u"QStandardPaths: "_qs); });
    QVERIFY2(printed.size() == 1, qPrintable(printed.join(u'\n')));
    QVERIFY2(printed.first().startsWith(QStringLiteral("sifterra: no private folder for the web browser"))
                 && printed.first().contains(blocked + QStringLiteral("/runtime"))
                 && printed.first().contains(blocked + QStringLiteral("/tmp")),
             qPrintable(printed.first()));
    QCOMPARE(LeftInUserFolders(root.path()), QString());
}

// The user's cursor theme lives in the real home; the pointer takes the hand over a link label
// long after HOME went to the engine, and the hand is still looked for there.
void TestEndToEnd::the_users_cursor_theme_is_found_once_the_engine_runs()
{
    LocalHttpServer server;
    QTemporaryDir root;
    QProcessEnvironment environment = OneShareSearch(server, root);
    if (QTest::currentTestFailed())
        return;
    environment.insert(QStringLiteral("XCURSOR_THEME"), QStringLiteral("sifterra-test"));
    const QString cursors = root.filePath(QStringLiteral("home/.icons/sifterra-test/cursors"));
    QVERIFY(QDir().mkpath(cursors));
    {
        QFile hand(cursors + QStringLiteral("/pointing_hand"));
        QVERIFY(hand.open(QIODevice::WriteOnly));
    }
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    QVERIFY(watch >= 0);
    const auto closeWatch = qScopeGuard([watch] { ::close(watch); });
    QVERIFY(inotify_add_watch(watch, QFile::encodeName(cursors).constData(), IN_OPEN) >= 0);
    // Whether the cursor file has been opened since the watch began.
    bool opened = false;
    const auto handOpened = [watch, &opened] {
        alignas(inotify_event) char buffer[4096];
        for (ssize_t length; (length = ::read(watch, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < length;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                opened = opened || (event->len > 0 && qstrcmp(event->name, "pointing_hand") == 0);
                at += ssize_t(sizeof(inotify_event)) + event->len;
            }
        }
        return opened;
    };

    m_program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const QString window = StartAndSearch(environment, QStringLiteral("atlas"));
    QVERIFY(!window.isEmpty());
    // The engine runs under its own home once it has asked for the page.
    QTRY_VERIFY_WITH_TIMEOUT(!server.RequestsFor(QStringLiteral("/search")).isEmpty(), SearchTimeout);
    QVERIFY(!handOpened());
    // Over 更多免费实用软件 (Label4, at 120, 536).
    QVERIFY(XDoTool({QStringLiteral("mousemove"), QStringLiteral("--window"), window,
                     QStringLiteral("150"), QStringLiteral("543")}));
    QTRY_VERIFY_WITH_TIMEOUT(handOpened(), WindowTimeout);
    Quit(window);
}

// On a real X display the check window shows the engine's page as drawn by the engine. A
// click on its file chooser or its colour field shows no dialog, and the check is then passed
// by a click in the page.
void TestEndToEnd::the_check_window_shows_its_page_and_opens_no_dialog()
{
    LocalHttpServer server;
    QVERIFY2(server.IsListening(), qPrintable(server.ErrorString()));
    const QString term = QStringLiteral("atlas");
    const QRgb verifyColour = qRgb(0x1e, 0x90, 0xff);
    const QRgb fileColour = qRgb(0xff, 0xa5, 0x00);
    const QRgb pickerColour = qRgb(0x12, 0x34, 0x56);
    server.ServeHtml(
        QStringLiteral("/search"),
        Html(QStringLiteral(
            "<div class=\"captcha\"><h1>One last step</h1><div id=\"turnstile-widget\"></div>"
            "<form action=\"/challenge/verify\"><input type=\"hidden\" name=\"token\" value=\"t\">"
            "<button type=\"submit\" style=\"position:fixed;left:0;top:0;width:100%;height:60%;"
            "border:0;margin:0;background:#1e90ff\">Verify</button></form>"
            "<input type=\"file\" style=\"position:fixed;left:0;top:60%;width:50%;height:40%;"
            "border:0;margin:0;background:#ffa500\">"
            "<input type=\"color\" value=\"#123456\" style=\"position:fixed;left:50%;top:60%;"
            "width:50%;height:40%;border:0;margin:0;padding:0\"></div>")),
        {{QStringLiteral("q"), QStringLiteral("site:pan.baidu.com/ ") + term}});
    LocalHttpServer::Response verified;
    verified.status = 302;
    verified.contentType = "text/plain";
    verified.headers = {{"Location", "/search?q=x&form=verified"}};
    server.Serve(QStringLiteral("/challenge/verify"), verified);
    server.ServeHtml(QStringLiteral("/search"),
                     Html(QStringLiteral("<ol id=\"b_results\"><li><a href=\"http://pan.baidu.com/share/link?shareid=1\">"
                                         "one</a></li></ol><a href=\"/search?q=x&amp;first=11\">2</a>")),
                     {{QStringLiteral("form"), QStringLiteral("verified")}});
    server.ServeHtml(QStringLiteral("/search"),
                     Html(QStringLiteral("<ol id=\"b_results\"><li><a href=\"http://pan.baidu.com/share/link?shareid=2\">"
                                         "two</a></li></ol>")),
                     {{QStringLiteral("first"), QStringLiteral("11")}});

    QTemporaryDir root;
    QVERIFY(root.isValid());
    m_program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const QString window = StartAndSearch(
        UserEnvironment(root.path(), QStringLiteral("MAP www.bing.com 127.0.0.1:%1").arg(server.Port())),
        term);
    QVERIFY(!window.isEmpty());
    const auto visibleWindows = [this] {
        QString found;
        XDoTool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                 QStringLiteral(".")},
                &found);
        QStringList windows = found.split(u'\n', Qt::SkipEmptyParts);
        windows.sort();
        return windows;
    };
    QString check;
    QElapsedTimer clock;
    clock.start();
    while (check.isEmpty() && clock.elapsed() < SearchTimeout) {
        XDoTool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                 QStringLiteral("^人机验证$")},
                &check);
        if (check.isEmpty())
            QTest::qWait(500);
    }
    QVERIFY2(!check.isEmpty(), "the check window never showed");
    QString shell;
    QVERIFY(XDoTool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), check}, &shell));
    QHash<QString, int> geometry;
    for (const QString &line : shell.split(u'\n')) {
        const QStringList pair = line.split(u'=');
        if (pair.size() == 2)
            geometry.insert(pair.at(0), pair.at(1).toInt());
    }
    const QRect area(geometry.value(QStringLiteral("X")), geometry.value(QStringLiteral("Y")),
                     geometry.value(QStringLiteral("WIDTH")), geometry.value(QStringLiteral("HEIGHT")));
    QVERIFY2(area.width() > 300 && area.height() > 300, qPrintable(shell));

    // The page as the engine draws it: its parts in their colours, filling most of the window.
    ColourPatch verify;
    ColourPatch file;
    ColourPatch picker;
    clock.restart();
    while (clock.elapsed() < SearchTimeout) {
        verify = FindColour(area, verifyColour);
        file = FindColour(area, fileColour);
        picker = FindColour(area, pickerColour);
        if (verify.pixels > area.width() * area.height() / 4 && file.pixels > 1000 && picker.pixels > 1000)
            break;
        QTest::qWait(500);
    }
    QVERIFY2(verify.pixels > area.width() * area.height() / 4,
             qPrintable(QStringLiteral("the page's button covers %1 of %2 pixels")
                            .arg(verify.pixels).arg(area.width() * area.height())));
    QVERIFY2(file.pixels > 1000 && picker.pixels > 1000,
             qPrintable(QStringLiteral("file chooser %1 pixels, colour field %2").arg(file.pixels).arg(picker.pixels)));

    // Each chooser asked for twice: no window comes, not even for a moment, and the page still
    // takes clicks.
    const QStringList shown = visibleWindows();
    MapWatch maps;
    QVERIFY(maps.IsOpen());
    for (const ColourPatch &target : {file, picker, file, picker}) {
        Click(check, target.centre);
        QTest::qWait(1500);
        QCOMPARE(maps.Mapped(), QList<xcb_window_t>());
        QCOMPARE(visibleWindows(), shown);
    }
    QVERIFY(server.RequestsFor(QStringLiteral("/challenge/verify")).isEmpty());

    Click(check, verify.centre);
    QTRY_VERIFY_WITH_TIMEOUT(!server.RequestsFor(QStringLiteral("/challenge/verify")).isEmpty(), SearchTimeout);
    // Passed: the window goes and the walk goes on to the next page.
    QTRY_VERIFY_WITH_TIMEOUT(!visibleWindows().contains(check), SearchTimeout);
    const auto secondPageAskedFor = [&server] {
        for (const LocalHttpServer::Request &request : server.RequestsFor(QStringLiteral("/search"))) {
            if (request.QueryValue(QStringLiteral("first")) == u"11")
                return true;
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(secondPageAskedFor(), SearchTimeout);
    Quit(window);
}

QTEST_GUILESS_MAIN(TestEndToEnd)
#include "tst_end_to_end.moc"
