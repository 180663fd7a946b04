#pragma once

#include <QProcessEnvironment>
#include <QTemporaryDir>

// A home folder of the web engine's own. The engine's certificate store keeps its files under
// the home folder (~/.pki/nssdb, made at the first secure connection); that path is fixed in the
// engine and no switch turns it off. So once the window is up, HOME points at a private
// temporary folder, removed with everything in it when the program ends. Programs that the
// program starts get the environment it was started with, the user's own home included.
class EngineHome
{
public:
    // Keeps the environment as it is now: make it first thing, before anything changes it.
    EngineHome();
    // Removes the private folder. It must outlive the engine: destroy it after the application.
    ~EngineHome();

    EngineHome(const EngineHome &) = delete;
    EngineHome &operator=(const EngineHome &) = delete;

    // Points HOME at the private folder. Call it after the window system, the fonts and the
    // desktop's settings have been read from the real home, and before the engine is loaded:
    // the engine reads HOME on threads of its own whenever it needs it, so HOME never changes
    // while it runs. Without a temporary folder HOME stays as it is.
    void Enter();

    // The environment the program was started with.
    const QProcessEnvironment &UserEnvironment() const { return m_user; }

private:
    QProcessEnvironment m_user;
    QTemporaryDir m_folder;
};
