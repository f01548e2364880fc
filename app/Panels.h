#pragma once

// The window's panels: a frame with its component name, raised unless asked
// otherwise, as the tool bar, the read-outs and the status bar have them.

#include <QFrame>

inline QFrame *Panel(QWidget *parent, const char *name, QFrame::Shape shape = QFrame::Panel,
                     QFrame::Shadow shadow = QFrame::Raised) {
  auto *panel = new QFrame(parent);
  panel->setObjectName(name);
  panel->setFrameShape(shape);
  panel->setFrameShadow(shadow);
  return panel;
}
