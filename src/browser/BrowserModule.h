#pragma once

class Browser;

// The web engine lives in a module of its own, loaded only when the browser is made, so that
// the window comes up without waiting for the engine's libraries. The module is looked for at
// fixed places beside the program: where `cmake --install` puts it, and where the build puts it.
//
// Loads the module and makes its browser; throws AppError when the module cannot be loaded.
Browser *LoadWebEngineBrowser();

// The module's one entry point: makes the web engine browser.
#define SIFTERRA_BROWSER_ENTRY "SifterraCreateBrowser"
using CreateBrowserFunction = Browser *(*)();
