/*
 * Tests the platform layer's message boxes, clock, beep and help window. Message boxes are checked
 * two ways: as real modal dialogs, answered by a timer callback that fires inside the box's own
 * event loop, and through a replaceable handler that answers in place of any dialog. The tick
 * source and beep hook are swapped for fakes and then reset with nullptr, and the message box
 * handler is put back, so later tests see the real behaviour. The help window is opened at each
 * context's section.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTextBrowser>
#include <QTimer>

#include "platform/Help.h"
#include "platform/MessageBox.h"
#include "platform/System.h"

namespace {

using platform::MessageButtons;
using platform::MessageIcon;
using platform::MessageResult;

TEST(MessageBoxes, RealBoxShowsTextCaptionIconAndButtons) {
  // Each case pairs a platform button set and icon with the Qt button to press, the Qt icon the
  // box must show and the result ShowMessageBox must return; for example MessageIcon::Error must
  // appear as QMessageBox::Critical.
  const struct {
    MessageButtons buttons;
    MessageIcon icon;
    QMessageBox::StandardButton press;
    QMessageBox::Icon shownIcon;
    MessageResult result;
  } cases[] = {
      {MessageButtons::Ok, MessageIcon::Warning, QMessageBox::Ok, QMessageBox::Warning, MessageResult::Ok},
      {MessageButtons::YesNo, MessageIcon::Question, QMessageBox::No, QMessageBox::Question, MessageResult::No},
      {MessageButtons::YesNo, MessageIcon::None, QMessageBox::Yes, QMessageBox::NoIcon, MessageResult::Yes},
      {MessageButtons::OkCancel, MessageIcon::Error, QMessageBox::Cancel, QMessageBox::Critical, MessageResult::Cancel},
      {MessageButtons::SaveDiscardCancel, MessageIcon::Warning, QMessageBox::Save, QMessageBox::Warning,
       MessageResult::Save},
      {MessageButtons::SaveDiscardCancel, MessageIcon::Warning, QMessageBox::Discard, QMessageBox::Warning,
       MessageResult::Discard},
  };
  for (const auto &c : cases) {
    // These are filled by the timer callback while ShowMessageBox blocks, and compared only after
    // it returns.
    QString text, caption;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // Answer the box from inside its own event loop, as a person would.
    QTimer::singleShot(0, [&] {
      // A zero-delay timer fires once the box's modal loop is running, so the box is the active
      // modal widget by then.
      auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      text = box->text();
      caption = box->windowTitle();
      icon = box->icon();
      // Clicking the chosen standard button ends the modal loop, and ShowMessageBox returns the
      // mapped result.
      box->button(c.press)->click();
    });
    EXPECT_EQ(platform::ShowMessageBox("Engine error #04", "no info", c.buttons, c.icon), c.result);
    EXPECT_EQ(text, "Engine error #04");
    EXPECT_EQ(caption, "no info");
    EXPECT_EQ(icon, c.shownIcon);
  }
}

TEST(MessageBoxes, HandlerAnswersInsteadAndCanBeRemoved) {
  std::vector<platform::MessageRequest> seen;
  // SetMessageBoxHandler returns the handler it replaces, which is kept so it can be put back at
  // the end.
  const auto previous = platform::SetMessageBoxHandler([&](const platform::MessageRequest &request) {
    seen.push_back(request);
    return MessageResult::No;
  });
  EXPECT_EQ(platform::ShowMessageBox("Resign?", "Kavrin", MessageButtons::YesNo, MessageIcon::Question),
            MessageResult::No);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].text, "Resign?");
  EXPECT_EQ(seen[0].caption, "Kavrin");
  EXPECT_EQ(seen[0].buttons, MessageButtons::YesNo);
  EXPECT_EQ(seen[0].icon, MessageIcon::Question);
  // An empty previous handler means real boxes were in use; setting it back returns ours, which
  // shows ours was the one installed.
  EXPECT_FALSE(previous) << "real boxes before";
  EXPECT_TRUE(platform::SetMessageBoxHandler(previous)) << "ours was installed";
}

TEST(System, TickSourceCanBeReplaced) {
  const int64_t a = platform::TickCount();
  platform::YieldProcessor();
  EXPECT_GE(platform::TickCount(), a);
  EXPECT_GT(a, int64_t{0});
  // 2^40 is 1099511627776, beyond any 32-bit count, so equality shows TickCount passes the full
  // 64-bit value through.
  int64_t fake = int64_t{1} << 40;  // past the 32-bit wrap
  platform::SetTickSource([&] { return fake; });
  EXPECT_EQ(platform::TickCount(), int64_t{1} << 40);
  fake += 250;
  EXPECT_EQ(platform::TickCount(), (int64_t{1} << 40) + 250);
  platform::SetTickSource(nullptr);
  // After the reset the real clock is back, and it reads far below 2^40.
  EXPECT_LT(platform::TickCount(), int64_t{1} << 40);
}

TEST(System, BeepCanBeCounted) {
  int beeps = 0;
  platform::SetBeepHandler([&] { ++beeps; });
  platform::DefaultBeep();
  platform::DefaultBeep();
  platform::SetBeepHandler(nullptr);
  // Each DefaultBeep call reaches the counting handler, so two calls give 2.
  EXPECT_EQ(beeps, 2);
}

TEST(Help, OpensAtTheSectionOfEachContext) {
  for (int context : {1, 403, 501, 502, 503}) {
    platform::ShowHelp(context);
    QTextBrowser *window = platform::HelpWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    // Each context N must open at the fragment "context-N", and the page must contain that anchor.
    EXPECT_EQ(window->source().fragment(), QString("context-%1").arg(context));
    EXPECT_TRUE(window->toHtml().contains(QString("context-%1").arg(context))) << "the page has that section";
  }
  platform::ShowHelp(1);
  platform::HelpWindow()->close();
}

}  // namespace
