#pragma once

// The user's home for everything but the web engine. The engine gets a home of its own (see
// EngineHome); what the window system, Qt and the desktop look up under the home later on (the
// user's settings and data folders, cursor and icon themes, the X authority and compose files)
// is pinned to the real one before HOME changes.
namespace UserHome {

// Sets, where the environment leaves them to the home, the XDG base folders, the X cursor path,
// the X authority file and the compose file to what they are under the real home. Call it
// before the application object exists; programs the engine starts see the same.
void PinEnvironment();

// Fixes the icon theme's search paths, which Qt works out from the home when it first needs an
// icon. Call it with the application object, before HOME changes.
void PinIconSearchPaths();

} // namespace UserHome
