/*
 * Shows why a game ended in bold, with a "Don't show this again" box and three buttons. Each
 * button closes the dialog with its own Choice as the result of exec(). The box is read through
 * dontShowAgain() afterwards.
 */
#include "GameEndDlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TGameEndDlg::TGameEndDlg(const QString &why, QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("GameEndDlg"));
  setWindowTitle(QStringLiteral("Game over"));
  auto *layout = new QVBoxLayout(this);
  m_why = new QLabel(why, this);
  m_why->setObjectName(QStringLiteral("WhyLabel"));
  QFont font = m_why->font();
  font.setBold(true);
  m_why->setFont(font);
  layout->addWidget(m_why);
  m_dontShow = new QCheckBox(QStringLiteral("Don't show this again"), this);
  m_dontShow->setObjectName(QStringLiteral("DontShowBox"));
  layout->addWidget(m_dontShow);
  auto *buttons = new QDialogButtonBox(this);
  const auto add = [&](const char *name, const QString &text, Choice choice, QDialogButtonBox::ButtonRole role) {
    QPushButton *button = buttons->addButton(text, role);
    button->setObjectName(QString::fromLatin1(name));
    // CloseChosen is 0, the same as QDialog::Rejected, so Escape or the window's close button
    // gives the same result as Close.
    connect(button, &QPushButton::clicked, this, [this, choice] { done(choice); });
    return button;
  };
  // As the default button, New game is what Enter picks.
  add("NewGameBtn", QStringLiteral("&New game"), NewGameChosen, QDialogButtonBox::AcceptRole)->setDefault(true);
  add("SaveAsBtn", QStringLiteral("&Save As..."), SaveAsChosen, QDialogButtonBox::ActionRole);
  add("CloseBtn", QStringLiteral("&Close"), CloseChosen, QDialogButtonBox::RejectRole);
  layout->addWidget(buttons);
}

// Read after exec() returns, while the dialog still exists.
bool TGameEndDlg::dontShowAgain() const { return m_dontShow->isChecked(); }
