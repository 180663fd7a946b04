#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// A home folder of the web engine's own. The engine's certificate store keeps its files under
// the home folder (~/.pki/nssdb, made at the first secure connection); that path is fixed in the
// engine and no switch turns it off. So once the window is up, HOME points at a private folder,
// made under $XDG_RUNTIME_DIR (which goes at logout), else under the temporary folder, and
// removed with everything in it when the program ends: at its own end, after an orderly quit on
// a signal (see QuitOnSignals), and when the program is made to exit (the window system's
// library exits when the X connection is lost). A folder left by a run that ended otherwise
// (killed outright, crashed) is removed by the next start. Everything but the engine keeps the
// user's home (see UserHome), and programs that the program starts get the environment it was
// started with.
class EngineHome
{
public:
    // Keeps the environment as it is now, pins what is read from the user's home later, removes
    // the folders of earlier runs whose program no longer runs, and makes this run's folder.
    // Make it first thing, before anything changes the environment or reads the home.
    EngineHome();
    // Removes the private folder. It must outlive the engine: destroy it after the application.
    ~EngineHome();

    EngineHome(const EngineHome &) = delete;
    EngineHome &operator=(const EngineHome &) = delete;

    // Whether the private folder was made. Without it the engine must not start: it would
    // write under the user's home.
    bool IsReady() const { return !m_path.isEmpty(); }
    QString Path() const { return m_path; }
    // Why no folder could be made, with the places tried; empty when one was.
    QString Error() const { return m_error; }

    // Points HOME at the private folder; false, and HOME left alone, without one. Call it with
    // the application object, after the window system, the fonts and the desktop's settings
    // have been read from the real home, and before the engine is loaded: the engine reads HOME
    // on threads of its own whenever it needs it, so HOME never changes while it runs.
    bool Enter();

    // The environment the program was started with.
    const QProcessEnvironment &UserEnvironment() const { return m_user; }

    // Where folders are made, in order: $XDG_RUNTIME_DIR when set, then the temporary folder.
    static QStringList Places();
    // Removes the folders of this kind under `parent` whose program no longer runs: folders of
    // this user's, named as this class names them, that no running program holds and whose
    // program (by the process number in the name) is gone or is another program.
    static void RemoveStaleFolders(const QString &parent);
    // The start of every folder's name.
    static QString NamePrefix();

private:
    QProcessEnvironment m_user;
    QString m_path;
    QString m_error;
    // Held open, and locked, for as long as the folder is this run's: the lock tells a later
    // start that the folder is still in use.
    int m_lock = -1;
};
