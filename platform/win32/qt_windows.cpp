// Shared by the Qt windows (see qt_windows.h).
#include "platform/win32/qt_windows.h"

#include <QDialog>
#include <QTimer>

#include <cstdlib>
#include <string>

#include "platform/win32/interrupt.h"

namespace platform {

bool QtCanShowWindows() {
  const char* qpa = std::getenv("QT_QPA_PLATFORM");
  if (qpa && std::string(qpa) == "offscreen") return true;
  const char* video = std::getenv("SDL_VIDEODRIVER");
  if (video && std::string(video) == "offscreen") return false;
  return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
}

void CancelOnInterrupt(QDialog* dialog, std::function<void()> cancel) {
  // The signal handler may only record the request; the dialog's own loop
  // looks for it, often enough that the user sees no delay.
  auto* watch = new QTimer(dialog);
  watch->setInterval(50);
  QObject::connect(watch, &QTimer::timeout, dialog, [watch, dialog, cancel = std::move(cancel)] {
    if (!InterruptRequested()) return;
    watch->stop();
    cancel();
    if (dialog->isVisible()) dialog->done(QDialog::Rejected);
  });
  watch->start();
}

}  // namespace platform
