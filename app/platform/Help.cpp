/*
 * Keeps one help window for the whole program and opens it at the section of a help context. The
 * window is created on first use and deletes itself when closed; the QPointer then goes null, so
 * the next ShowHelp builds a fresh one.
 */
#include "Help.h"

#include <QPointer>
#include <QTextBrowser>
#include <QUrl>

#include "Paths.h"

namespace platform {
namespace {

QString g_helpFile = QStringLiteral("qrc:/help/kavrin.html");
QPointer<QTextBrowser> g_window;

}  // namespace

void SetHelpFile(const QString &url) { g_helpFile = url; }

QString DefaultHelpFile() {
  const QString installed = FindDataFile(QStringLiteral("kavrin.html"));
  return installed.isEmpty() ? QStringLiteral("qrc:/help/kavrin.html") : QUrl::fromLocalFile(installed).toString();
}

void ShowHelp(int context) {
  if (!g_window) {
    g_window = new QTextBrowser;
    g_window->setAttribute(Qt::WA_DeleteOnClose);
    g_window->setObjectName(QStringLiteral("HelpWindow"));
    g_window->setWindowTitle(QStringLiteral("Kavrin Help"));
    g_window->setOpenExternalLinks(false);
    g_window->resize(560, 480);
  }
  // The context becomes the anchor, e.g. ShowHelp(403) opens the help file at "#context-403".
  QUrl url(g_helpFile);
  url.setFragment(QStringLiteral("context-%1").arg(context));
  g_window->setSource(url);
  g_window->show();
  g_window->raise();
  g_window->activateWindow();
}

QTextBrowser *HelpWindow() { return g_window; }

}  // namespace platform
