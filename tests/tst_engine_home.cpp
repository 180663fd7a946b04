// The web engine's private home folder: where it is made, what happens without one, which
// folders of earlier runs a start removes, and that everything but the engine keeps the user's
// home.

#include "EngineHome.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QIcon>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The variables the tests set, as the test run started with them.
const char *const Touched[] = {"HOME", "TMPDIR", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME",
                               "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME",
                               "XCURSOR_PATH", "XAUTHORITY", "XCOMPOSEFILE"};

// The user's home the whole run starts with (see main()).
QString UserHomePath()
{
    static const QString home = qEnvironmentVariable("HOME");
    return home;
}

void MakeFile(const QString &path, const QByteArray &content = "x")
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write(content);
}

// The number of a process that has just ended.
QString DeadPid()
{
    QProcess process;
    process.start(QStringLiteral("true"), {});
    if (!process.waitForStarted(10000))
        return {};
    const qint64 pid = process.processId();
    if (!process.waitForFinished(10000))
        return {};
    return QString::number(pid);
}

QStringList Entries(const QString &root)
{
    QStringList entries = QDir(root).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                               | QDir::NoDotAndDotDot);
    entries.sort();
    return entries;
}

} // namespace

class TestEngineHome : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void made_where_it_goes_away_data();
    void made_where_it_goes_away();
    void without_a_folder_home_stays();
    void stale_folders_of_ended_runs_are_removed();
    void the_user_home_stays_for_everything_but_the_engine();
    void what_the_user_set_stays();

private:
    QHash<QByteArray, QByteArray> m_saved;
    QTemporaryDir m_root;
};

void TestEngineHome::init()
{
    for (const char *name : Touched)
        m_saved.insert(name, qgetenv(name));
    QVERIFY(m_root.isValid());
}

void TestEngineHome::cleanup()
{
    for (const char *name : Touched) {
        const QByteArray value = m_saved.value(name);
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    for (const QString &entry : Entries(m_root.path())) {
        const QString path = m_root.filePath(entry);
        if (QFileInfo(path).isDir() && !QFileInfo(path).isSymLink())
            QDir(path).removeRecursively();
        else
            QFile::remove(path);
    }
}

void TestEngineHome::made_where_it_goes_away_data()
{
    QTest::addColumn<bool>("runtimeSet");
    QTest::addColumn<bool>("runtimeUsable");
    QTest::addColumn<QString>("expected"); // the folder it is made in

    QTest::newRow("under $XDG_RUNTIME_DIR") << true << true << u"runtime"_qs;
    QTest::newRow("without $XDG_RUNTIME_DIR, in the temporary folder") << false << false << u"tmp"_qs;
    QTest::newRow("$XDG_RUNTIME_DIR unusable, in the temporary folder") << true << false << u"tmp"_qs;
}

void TestEngineHome::made_where_it_goes_away()
{
    QFETCH(bool, runtimeSet);
    QFETCH(bool, runtimeUsable);
    QFETCH(QString, expected);
    const QDir root(m_root.path());
    root.mkdir(u"runtime"_qs);
    root.mkdir(u"tmp"_qs);
    MakeFile(root.filePath(u"not-a-folder"_qs));
    qputenv("TMPDIR", QFile::encodeName(root.filePath(u"tmp"_qs)));
    if (runtimeSet)
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(root.filePath(runtimeUsable ? u"runtime"_qs
                                                                                : u"not-a-folder"_qs)));
    else
        qunsetenv("XDG_RUNTIME_DIR");

    QString path;
    {
        EngineHome home;
        QVERIFY2(home.IsReady(), qPrintable(home.Error()));
        path = home.Path();
        const QFileInfo folder(path);
        QCOMPARE(folder.path(), root.filePath(expected));
        QVERIFY2(folder.fileName().startsWith(u"sifterra-engine-%1-"_qs.arg(getpid())),
                 qPrintable(folder.fileName()));
        QVERIFY(folder.isDir());
        // Only its user may go in.
        QCOMPARE(folder.permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(qEnvironmentVariable("HOME"), UserHomePath());

        QVERIFY(home.Enter());
        QCOMPARE(qEnvironmentVariable("HOME"), path);
        // What the engine leaves in it goes with it.
        MakeFile(path + u"/.pki/nssdb/cert9.db"_qs);
    }
    QVERIFY(!QFileInfo::exists(path));
    QCOMPARE(Entries(root.filePath(u"runtime"_qs)), QStringList());
    QCOMPARE(Entries(root.filePath(u"tmp"_qs)), QStringList());
}

void TestEngineHome::without_a_folder_home_stays()
{
    const QDir root(m_root.path());
    MakeFile(root.filePath(u"file"_qs));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(root.filePath(u"file"_qs)));
    qputenv("TMPDIR", QFile::encodeName(root.filePath(u"file/tmp"_qs)));

    EngineHome home;
    QVERIFY(!home.IsReady());
    QVERIFY(home.Path().isEmpty());
    // Both places are named, with the reason.
    QVERIFY2(home.Error().contains(root.filePath(u"file"_qs) + u": "_qs)
                 && home.Error().contains(root.filePath(u"file/tmp"_qs) + u": "_qs),
             qPrintable(home.Error()));
    QVERIFY(!home.Enter());
    QCOMPARE(qEnvironmentVariable("HOME"), UserHomePath());
}

void TestEngineHome::stale_folders_of_ended_runs_are_removed()
{
    const QDir root(m_root.path());
    const QString dead = DeadPid();
    QVERIFY(!dead.isEmpty());
    QProcess other; // another program, running
    other.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    QVERIFY(other.waitForStarted());
    const QString otherPid = QString::number(other.processId());
    const QString self = QString::number(getpid());
    const auto folder = [&](const QString &name) {
        root.mkdir(name);
        MakeFile(root.filePath(name + u"/.pki/nssdb/cert9.db"_qs));
        return root.filePath(name);
    };

    // Removed: a run that ended; a number another program has been given since.
    folder(u"sifterra-engine-%1-aB3dE9"_qs.arg(dead));
    folder(u"sifterra-engine-%1-Zz0000"_qs.arg(otherPid));
    // Kept: a run that holds its folder; this program's process, which may be about to lock
    // it; names that are not ours; what is not a folder; a link to a folder.
    const QString held = folder(u"sifterra-engine-%1-hEld01"_qs.arg(dead));
    const int lock = open(QFile::encodeName(held).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    QVERIFY(lock >= 0 && flock(lock, LOCK_EX) == 0);
    folder(u"sifterra-engine-%1-sTart1"_qs.arg(self));
    folder(u"sifterra-engine-notes"_qs);
    folder(u"sifterra-engine-%1-abc"_qs.arg(dead));
    folder(u"sifterra-engine-%1"_qs.arg(dead));
    folder(u"other-%1-aB3dE9"_qs.arg(dead));
    MakeFile(root.filePath(u"sifterra-engine-%1-fiLe01"_qs.arg(dead)));
    const QString target = folder(u"target"_qs);
    QVERIFY(QFile::link(target, root.filePath(u"sifterra-engine-%1-liNk01"_qs.arg(dead))));
    QStringList kept{u"sifterra-engine-%1-hEld01"_qs.arg(dead),
                     u"sifterra-engine-%1-sTart1"_qs.arg(self),
                     u"sifterra-engine-notes"_qs,
                     u"sifterra-engine-%1-abc"_qs.arg(dead),
                     u"sifterra-engine-%1"_qs.arg(dead),
                     u"other-%1-aB3dE9"_qs.arg(dead),
                     u"sifterra-engine-%1-fiLe01"_qs.arg(dead),
                     u"target"_qs,
                     u"sifterra-engine-%1-liNk01"_qs.arg(dead)};
    // Someone else's, even if it looks like a dead run's.
    if (geteuid() == 0) {
        const QString foreign = folder(u"sifterra-engine-%1-fOrgn1"_qs.arg(dead));
        QVERIFY(chown(QFile::encodeName(foreign).constData(), 65534, 65534) == 0);
        kept.append(u"sifterra-engine-%1-fOrgn1"_qs.arg(dead));
    }
    kept.sort();

    EngineHome::RemoveStaleFolders(root.path());
    close(lock);
    other.kill();
    other.waitForFinished();

    QCOMPARE(Entries(root.path()), kept);
    // The kept ones, and what the link points to, are whole.
    for (const QString &name : kept) {
        if (QFileInfo(root.filePath(name)).isDir())
            QVERIFY2(QFileInfo::exists(root.filePath(name + u"/.pki/nssdb/cert9.db"_qs)), qPrintable(name));
    }
}

void TestEngineHome::the_user_home_stays_for_everything_but_the_engine()
{
    const QDir home(UserHomePath());
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_root.path()));
    MakeFile(home.filePath(u".XCompose"_qs), "include \"%L\"\n");
    // (The test's own connection to the X server named its authority file; a user's may not.)
    qunsetenv("XAUTHORITY");

    EngineHome engineHome;
    QVERIFY(engineHome.IsReady());
    // The environment the program started with is kept as it was.
    QCOMPARE(engineHome.UserEnvironment().value(u"HOME"_qs), home.path());
    QVERIFY(!engineHome.UserEnvironment().contains(u"XDG_CONFIG_HOME"_qs));
    QVERIFY(engineHome.Enter());
    QCOMPARE(qEnvironmentVariable("HOME"), engineHome.Path());

    // Looked up under the home long after the start: still the user's.
    QCOMPARE(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
             home.filePath(u".config"_qs));
    QCOMPARE(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation),
             home.filePath(u".local/share"_qs));
    QCOMPARE(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation),
             home.filePath(u".cache"_qs));
    QCOMPARE(qEnvironmentVariable("XDG_STATE_HOME"), home.filePath(u".local/state"_qs));
    const QStringList cursorPath = qEnvironmentVariable("XCURSOR_PATH").split(u':');
    QVERIFY2(cursorPath.contains(home.filePath(u".icons"_qs))
                 && cursorPath.contains(home.filePath(u".local/share/icons"_qs))
                 && cursorPath.contains(u"/usr/share/icons"_qs),
             qPrintable(cursorPath.join(u':')));
    QVERIFY(!qEnvironmentVariable("XCURSOR_PATH").contains(u'~'));
    QCOMPARE(qEnvironmentVariable("XAUTHORITY"), home.filePath(u".Xauthority"_qs));
    QCOMPARE(qEnvironmentVariable("XCOMPOSEFILE"), home.filePath(u".XCompose"_qs));
    const QStringList icons = QIcon::themeSearchPaths();
    QVERIFY2(icons.contains(home.filePath(u".icons"_qs))
                 && icons.contains(home.filePath(u".local/share/icons"_qs)),
             qPrintable(icons.join(u", "_qs)));
    for (const QString &path : icons)
        QVERIFY2(!path.startsWith(engineHome.Path()), qPrintable(path));
}

void TestEngineHome::what_the_user_set_stays()
{
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_root.path()));
    qputenv("XDG_CONFIG_HOME", "/elsewhere/config");
    qputenv("XDG_DATA_HOME", "/elsewhere/data");
    qputenv("XCURSOR_PATH", "/elsewhere/cursors");
    qputenv("XAUTHORITY", "/elsewhere/xauthority");
    qunsetenv("XCOMPOSEFILE");
    // Without ~/.XCompose nothing is named for it.
    QFile::remove(QDir(UserHomePath()).filePath(u".XCompose"_qs));

    EngineHome engineHome;
    QCOMPARE(qEnvironmentVariable("XDG_CONFIG_HOME"), u"/elsewhere/config"_qs);
    QCOMPARE(qEnvironmentVariable("XDG_DATA_HOME"), u"/elsewhere/data"_qs);
    QCOMPARE(qEnvironmentVariable("XCURSOR_PATH"), u"/elsewhere/cursors"_qs);
    QCOMPARE(qEnvironmentVariable("XAUTHORITY"), u"/elsewhere/xauthority"_qs);
    QVERIFY(!qEnvironmentVariableIsSet("XCOMPOSEFILE"));
}

// The run starts as a user's program would: a home of its own, and nothing in the environment
// that names a folder under it; the icon theme's paths are not looked up before the test does.
// It runs on an X display (see CMakeLists.txt), where Qt takes its icon themes from the home.
int main(int argc, char *argv[])
{
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    qputenv("HOME", QFile::encodeName(home.path()));
    // The user's own icon themes: Qt looks only in the folders that exist.
    QDir(home.path()).mkpath(QStringLiteral(".icons"));
    QDir(home.path()).mkpath(QStringLiteral(".local/share/icons"));
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME",
                             "XCURSOR_PATH", "XCOMPOSEFILE"})
        qunsetenv(name);
    UserHomePath();
    QApplication app(argc, argv);
    TestEngineHome test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_engine_home.moc"
