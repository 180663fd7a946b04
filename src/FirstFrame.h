#pragma once

#include <functional>

class QWidget;

// Work a window does not need in order to be seen, run right after its first frame has been
// drawn and handed to the window system, so that it stays out of the window's start.
namespace FirstFrame {

// Runs `step` once, right after `window` (a top-level widget) has drawn its first frame; the
// window's start is not held up by it. Called before the window is shown.
void Then(QWidget *window, std::function<void()> step);

} // namespace FirstFrame
