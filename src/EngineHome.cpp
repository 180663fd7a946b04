#include "EngineHome.h"

#include "UserHome.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <ftw.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Removes a folder and everything in it without following links; errors are left be.
void RemoveTree(const char *path)
{
    nftw(
        path,
        [](const char *entry, const struct stat *, int, struct FTW *) {
            ::remove(entry);
            return 0;
        },
        16, FTW_DEPTH | FTW_PHYS | FTW_MOUNT);
}

// The folder to remove should the program be made to exit (the window system's library calls
// exit() when the X connection is lost): the objects of main() are not destroyed then, but
// functions registered with atexit() run. A plain buffer, which no destructor takes away.
char ExitFolder[PATH_MAX];

void RemoveExitFolder()
{
    if (ExitFolder[0] != '\0')
        RemoveTree(ExitFolder);
    ExitFolder[0] = '\0';
}

void ForgetExitFolder(const QByteArray &path)
{
    if (path == ExitFolder)
        ExitFolder[0] = '\0';
}

// The program file of a process, or an empty string when it cannot be told.
QString ProgramOf(const QString &pid)
{
    return QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
}

// Whether the folder belongs to a run of this program that may still be using it.
bool InUse(int folder, const QString &pid)
{
    // The run holds its folder locked for as long as it lives.
    if (flock(folder, LOCK_EX | LOCK_NB) != 0)
        return true;
    if (kill(pid.toInt(), 0) != 0 && errno == ESRCH)
        return false;
    // The process runs: a run of this program that has made its folder and is about to lock
    // it, or another program that was given the number later.
    const QString program = ProgramOf(pid);
    return program.isEmpty() || program == ProgramOf(QStringLiteral("self"));
}

} // namespace

EngineHome::EngineHome()
    : m_user(QProcessEnvironment::systemEnvironment())
{
    UserHome::PinEnvironment();

    const QStringList places = Places();
    for (const QString &place : places)
        RemoveStaleFolders(place);
    QStringList failures;
    for (const QString &place : places) {
        QByteArray name = QFile::encodeName(
            QDir(place).filePath(NamePrefix() + QString::number(getpid()) + u"-XXXXXX"_qs));
        if (!mkdtemp(name.data())) {
            failures.append(place + u": "_qs + QString::fromLocal8Bit(std::strerror(errno)));
            continue;
        }
        m_lock = open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (m_lock < 0 || flock(m_lock, LOCK_EX | LOCK_NB) != 0) {
            failures.append(place + u": "_qs + QString::fromLocal8Bit(std::strerror(errno)));
            if (m_lock >= 0)
                close(m_lock);
            m_lock = -1;
            RemoveTree(name.constData());
            continue;
        }
        m_path = QFile::decodeName(name);
        // (mkdtemp() takes no path longer than this.)
        qstrncpy(ExitFolder, name.constData(), sizeof ExitFolder);
        static const bool registered = std::atexit(RemoveExitFolder) == 0;
        Q_UNUSED(registered);
        return;
    }
    m_error = failures.join(u"; "_qs);
}

EngineHome::~EngineHome()
{
    if (!IsReady())
        return;
    const QByteArray path = QFile::encodeName(m_path);
    ForgetExitFolder(path);
    RemoveTree(path.constData());
    close(m_lock);
}

bool EngineHome::Enter()
{
    if (!IsReady())
        return false;
    UserHome::PinIconSearchPaths();
    qputenv("HOME", QFile::encodeName(m_path));
    return true;
}

QStringList EngineHome::Places()
{
    QStringList places;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime))
        places.append(QDir::cleanPath(runtime));
    // $TMPDIR, else /tmp. (Not Qt's temporary path: Qt gives none at all, an empty path, when
    // $TMPDIR names a folder that does not exist.)
    QString temporary = qEnvironmentVariable("TMPDIR");
    if (temporary.isEmpty() || !QDir::isAbsolutePath(temporary))
        temporary = QStringLiteral("/tmp");
    temporary = QDir::cleanPath(temporary);
    if (!places.contains(temporary))
        places.append(temporary);
    return places;
}

QString EngineHome::NamePrefix()
{
    return QStringLiteral("sifterra-engine-");
}

void EngineHome::RemoveStaleFolders(const QString &parent)
{
    static const QRegularExpression ours(u"^"_qs + QRegularExpression::escape(NamePrefix())
                                         + u"([1-9][0-9]{0,6})-[A-Za-z0-9]{6}$"_qs);
    const QDir folder(parent);
    const QStringList names = folder.entryList({NamePrefix() + u'*'},
                                               QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot,
                                               QDir::NoSort);
    for (const QString &name : names) {
        const QRegularExpressionMatch match = ours.match(name);
        if (!match.hasMatch())
            continue;
        const QByteArray path = QFile::encodeName(folder.filePath(name));
        struct stat about;
        if (lstat(path.constData(), &about) != 0 || !S_ISDIR(about.st_mode)
            || about.st_uid != geteuid())
            continue;
        const int lock = open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (lock < 0)
            continue;
        // Removed while locked, so that two starts never both work on one folder.
        if (!InUse(lock, match.captured(1)))
            RemoveTree(path.constData());
        close(lock);
    }
}
