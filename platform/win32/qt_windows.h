// What the program's Qt windows (the "Select display driver" dialog, the
// setup program's sheet) share: where they can be shown, and their answer to
// Ctrl-C and SIGTERM.
#pragma once

#include <functional>

class QDialog;

namespace platform {

// True when a window can be shown: on a desktop display, unless the program
// runs with SDL's offscreen video (the headless runs, which answer through
// their scripted drivers), or when Qt's own offscreen platform is asked for
// (QT_QPA_PLATFORM=offscreen: shown to nobody, so it waits for a signal).
bool QtCanShowWindows();

// While `dialog` runs its loop, a Ctrl-C or SIGTERM (interrupt.h) calls
// `cancel` once, which answers as the dialog's Cancel button does, and then
// closes the dialog: the program goes on to its orderly shutdown.
void CancelOnInterrupt(QDialog* dialog, std::function<void()> cancel);

}  // namespace platform
