#include "Signals.h"

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>
#include <cerrno>

namespace platform {
namespace {

// A signal handler may do almost nothing: it writes one byte to a socket the
// window thread watches, and the window thread does the closing.
int g_signalSockets[2] = {-1, -1};
bool g_terminated = false;  // the window thread's own

void OnTermination(int) {
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(g_signalSockets[0], &byte, 1);
  errno = saved;
}

}  // namespace

bool CloseWindowsOnTermination() {
  if (g_signalSockets[0] >= 0) return true;
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalSockets) != 0) return false;

  auto *notifier = new QSocketNotifier(g_signalSockets[1], QSocketNotifier::Read, qApp);
  QObject::connect(notifier, &QSocketNotifier::activated, qApp, [] {
    char byte = 0;
    [[maybe_unused]] const ssize_t got = ::read(g_signalSockets[1], &byte, 1);
    g_terminated = true;
    // A message box's loop may be the one running (one shown at start-up, say):
    // every loop ends, and main() does not start its own afterwards.
    QApplication::closeAllWindows();
    QCoreApplication::exit(0);
  });

  struct sigaction action = {};
  action.sa_handler = OnTermination;
  sigemptyset(&action.sa_mask);
  // Once handled, the next signal of the kind takes its default action, so a
  // program that cannot close can still be ended.
  action.sa_flags = SA_RESTART | SA_RESETHAND;
  bool installed = true;
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) installed = sigaction(signal, &action, nullptr) == 0 && installed;
  return installed;
}

bool TerminationRequested() { return g_terminated; }

}  // namespace platform
