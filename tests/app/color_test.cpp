// The look & feel dialog, opened as the "&Look && feel.." command opens it and
// clicked as a person clicks it. The program's folder of these tests holds the
// large piece set Staunton64.pcs and a damaged one, Broken.pcs.
#include "Color.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>
#include <cstring>
#include <map>
#include <vector>

#include "BoardFrame.h"
#include "BoardMarks.h"
#include "Config.h"
#include "MyPanelBoard.h"
#include "PieceSets.h"
#include "app_support.h"
#include "dialog_support.h"
#include "platform/Help.h"
#include "wait_support.h"

namespace {

constexpr uint32_t Rgb(uint32_t red, uint32_t green, uint32_t blue) { return red | green << 8 | blue << 16; }

QByteArray ConfigBytes() { return QByteArray(reinterpret_cast<const char *>(&Config), sizeof(Config)); }

struct Bars {
  int red, green, blue;
  friend bool operator==(const Bars &, const Bars &) = default;
};
std::ostream &operator<<(std::ostream &out, const Bars &bars) {
  return out << "(" << bars.red << ", " << bars.green << ", " << bars.blue << ")";
}

Bars TrackBars(QWidget &dialog) {
  return {Child<QSlider>(dialog, "TrackBar1")->value(), Child<QSlider>(dialog, "TrackBar2")->value(),
          Child<QSlider>(dialog, "TrackBar3")->value()};
}

uint32_t Swatch(QWidget &dialog, const char *name) { return Child<TColorPanel>(dialog, name)->Color(); }

QRadioButton *Radio(QWidget &dialog, const char *group, int index) {
  return dialog.findChild<QRadioButton *>(QStringLiteral("%1_%2").arg(QString::fromLatin1(group)).arg(index));
}

void DoubleClickSet(QDialog &dialog, const QString &name) {
  ClickTab(Child<QTabWidget>(dialog, "TabbedNotebook1"), QStringLiteral("pieces"));
  auto *list = Child<QListWidget>(dialog, "FileListBox1");
  ASSERT_NE(list, nullptr);
  const QList<QListWidgetItem *> items = list->findItems(name, Qt::MatchExactly);
  ASSERT_EQ(items.size(), 1) << name.toStdString();
  // A double click as the mouse gives it: press, release, then the second press as a double click.
  const QPoint at = list->visualItemRect(items[0]).center();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at);
}

class LookAndFeelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memset(&Config, 0, sizeof(Config));
    ApplyConfigDefaults(Config);
    LoadPieceImages();
    m_builtIn = PieceImages;
    NewGame();
    m_board = new TPaBoard(&m_frame);
    m_frame.resize(600, 600);
    m_board->ReloadPosition();
    m_frame.show();
  }
  void TearDown() override {
    std::memset(&Config, 0, sizeof(Config));
    LoadPieceImages();
  }

  int Run(std::function<void(TChooseColorDlg &)> act) {
    WhenShown<TChooseColorDlg>(std::move(act));
    return RunLookAndFeelDialog(nullptr, &m_frame, m_board);
  }

  // Colour of the a1 square's corner on the board picture, as the board last drew it.
  QRgb CornerOfA1() const { return m_board->BoardPicture().pixel(1, m_board->BoardPixelSize() - 2); }

  std::array<QImage, PieceBitmapCount> m_builtIn;
  TBoardFrame m_frame;  // the main window's frame and board
  TPaBoard *m_board = nullptr;
};

TEST_F(LookAndFeelTest, OpensOnFeelWithTheSettings) {
  const QByteArray before = ConfigBytes();
  EXPECT_EQ(Run([](TChooseColorDlg &dialog) {
              EXPECT_EQ(dialog.windowTitle(), "Board look & feel...");
              EXPECT_EQ(dialog.size(), QSize(385, 319));
              auto *notebook = Child<QTabWidget>(dialog, "TabbedNotebook1");
              ASSERT_NE(notebook, nullptr);
              ASSERT_EQ(notebook->count(), 3);
              EXPECT_EQ(notebook->tabText(0), "colors");
              EXPECT_EQ(notebook->tabText(1), "pieces");
              EXPECT_EQ(notebook->tabText(2), "feel");
              EXPECT_EQ(notebook->currentIndex(), 2);
              EXPECT_TRUE(Radio(dialog, "RadioSound", 0)->isChecked());
              EXPECT_EQ(Radio(dialog, "RadioSound", 2)->text(), "move &sounds");
              EXPECT_TRUE(Child<QCheckBox>(dialog, "CoordinateBox")->isChecked());
              EXPECT_FALSE(Child<QCheckBox>(dialog, "LimDragBox")->isChecked());
              EXPECT_FALSE(Child<QCheckBox>(dialog, "CheckBox3")->isChecked());
              auto *touching = Child<QCheckBox>(dialog, "CheckBox1");
              EXPECT_TRUE(touching->isChecked());
              EXPECT_FALSE(touching->isEnabled());
              SaveScreenshot(dialog, QStringLiteral("look-and-feel-feel"));

              // The built-in set is active: nothing to go back to.
              ClickTab(notebook, QStringLiteral("pieces"));
              EXPECT_EQ(Child<QLabel>(dialog, "Label1")->text(), "current pieceset:");
              EXPECT_EQ(Child<QLabel>(dialog, "Label2")->text(), "default");
              EXPECT_FALSE(Child<QPushButton>(dialog, "Button1")->isEnabled());
              QStringList sets;
              for (int i = 0; i < Child<QListWidget>(dialog, "FileListBox1")->count(); ++i)
                sets << Child<QListWidget>(dialog, "FileListBox1")->item(i)->text();
              EXPECT_EQ(sets, QStringList({"Broken.pcs", "Staunton64.pcs"}));
              SaveScreenshot(dialog, QStringLiteral("look-and-feel-pieces"));

              // The light-square swatch is the current one.
              ClickTab(notebook, QStringLiteral("colors"));
              EXPECT_EQ(Swatch(dialog, "Panel1"), Config.LightSquareColor);
              EXPECT_EQ(Swatch(dialog, "Panel2"), Config.DarkSquareColor);
              EXPECT_EQ(TrackBars(dialog), (Bars{64, 128, 128}));
              SaveScreenshot(dialog, QStringLiteral("look-and-feel-colors"));
              Click(Child<QPushButton>(dialog, "CancelBtn"));
            }),
            2);
  EXPECT_EQ(ConfigBytes(), before);
}

TEST_F(LookAndFeelTest, PresetsSetBothSwatches) {
  const struct {
    const char *button;
    uint32_t light, dark;
  } presets[] = {
      {"blue", Rgb(0, 255, 255), Rgb(0, 191, 191)},     {"green", Rgb(0, 191, 0), Rgb(128, 128, 0)},
      {"yellow", Rgb(255, 255, 0), Rgb(191, 191, 0)},   {"red", Rgb(192, 192, 192), Rgb(255, 0, 0)},
      {"gray", Rgb(192, 192, 192), Rgb(128, 128, 128)},
  };
  for (const auto &row : presets) {
    EXPECT_EQ(Run([&row](TChooseColorDlg &dialog) {
                ClickTab(Child<QTabWidget>(dialog, "TabbedNotebook1"), QStringLiteral("colors"));
                Click(Child<QPushButton>(dialog, row.button));
                EXPECT_EQ(Swatch(dialog, "Panel1"), row.light) << row.button;
                EXPECT_EQ(Swatch(dialog, "Panel2"), row.dark) << row.button;
                const Bars light{static_cast<int>(row.light & 255), static_cast<int>(row.light >> 8 & 255),
                                 static_cast<int>(row.light >> 16)};
                EXPECT_EQ(TrackBars(dialog), light) << row.button;
                Click(Child<QPushButton>(dialog, "OKBtn"));
              }),
              1);
    EXPECT_EQ(Config.LightSquareColor, row.light) << row.button;
    EXPECT_EQ(Config.DarkSquareColor, row.dark) << row.button;
    EXPECT_EQ(CornerOfA1(), ColorFromRef(row.dark).rgb()) << "the board repainted in " << row.button;
  }

  // With the dark swatch current, "red" shows pure red on the bars.
  Run([](TChooseColorDlg &dialog) {
    ClickTab(Child<QTabWidget>(dialog, "TabbedNotebook1"), QStringLiteral("colors"));
    Click(Child<TColorPanel>(dialog, "Panel2"));
    Click(Child<QPushButton>(dialog, "red"));
    EXPECT_EQ(TrackBars(dialog), (Bars{255, 0, 0}));
    SaveScreenshot(dialog, QStringLiteral("look-and-feel-red"));
    Click(Child<QPushButton>(dialog, "CancelBtn"));
  });
}

TEST_F(LookAndFeelTest, TrackBarsEditTheCurrentSwatch) {
  Config.LightSquareColor = Rgb(10, 20, 30);
  Config.DarkSquareColor = Rgb(40, 50, 60);
  EXPECT_EQ(Run([](TChooseColorDlg &dialog) {
              ClickTab(Child<QTabWidget>(dialog, "TabbedNotebook1"), QStringLiteral("colors"));
              auto *light = Child<TColorPanel>(dialog, "Panel1");
              auto *dark = Child<TColorPanel>(dialog, "Panel2");
              EXPECT_EQ(light->frameShadow(), QFrame::Sunken);
              EXPECT_EQ(dark->frameShadow(), QFrame::Raised);

              // With the keyboard, as a person moves a bar by steps.
              auto *green = Child<QSlider>(dialog, "TrackBar2");
              for (int step = 0; step < 256 && green->value() < 200; ++step) QTest::keyClick(green, Qt::Key_Right);
              EXPECT_EQ(light->Color(), Rgb(10, 200, 30));

              Click(dark);
              EXPECT_EQ(TrackBars(dialog), (Bars{40, 50, 60}));
              EXPECT_EQ(light->frameShadow(), QFrame::Raised);
              EXPECT_EQ(dark->frameShadow(), QFrame::Sunken);
              auto *blue = Child<QSlider>(dialog, "TrackBar3");
              blue->setFocus();
              QTest::keyClick(blue, Qt::Key_End);
              EXPECT_EQ(dark->Color(), Rgb(40, 50, 255));
              EXPECT_EQ(light->Color(), Rgb(10, 200, 30)) << "the other swatch keeps its colour";

              Click(light);
              EXPECT_EQ(TrackBars(dialog), (Bars{10, 200, 30}));
              EXPECT_EQ(light->frameShadow(), QFrame::Sunken);
              Click(Child<QPushButton>(dialog, "OKBtn"));
            }),
            1);
  EXPECT_EQ(Config.LightSquareColor, Rgb(10, 200, 30));
  EXPECT_EQ(Config.DarkSquareColor, Rgb(40, 50, 255));
}

TEST_F(LookAndFeelTest, OKStoresTheOptionsThatAreKept) {
  TConfig expected = Config;
  expected.ShowCoordinates = 0;
  expected.SoundMode = 1;
  expected.LimitedDragging = 1;
  EXPECT_EQ(Run([](TChooseColorDlg &dialog) {
              Click(Child<QCheckBox>(dialog, "CoordinateBox"));
              Click(Radio(dialog, "RadioSound", 1));
              Click(Child<QCheckBox>(dialog, "LimDragBox"));
              // Kept nowhere.
              Click(Radio(dialog, "RMBRadio", 1));
              Click(Child<QCheckBox>(dialog, "CheckBox3"));
              Click(Child<QCheckBox>(dialog, "CheckBox1"));
              Click(Child<QPushButton>(dialog, "OKBtn"));
            }),
            1);
  EXPECT_EQ(ConfigBytes(), QByteArray(reinterpret_cast<const char *>(&expected), sizeof(expected)));

  // "move &sounds" is stored as it is; a damaged mode selects no button and stays.
  for (uint8_t mode : {uint8_t{2}, uint8_t{9}}) {
    Config.SoundMode = mode;
    EXPECT_EQ(Run([mode](TChooseColorDlg &dialog) {
                for (int i = 0; i < 3; ++i) EXPECT_EQ(Radio(dialog, "RadioSound", i)->isChecked(), i == mode);
                QTest::keyClick(&dialog, Qt::Key_Return);  // the default button
              }),
              1);
    EXPECT_EQ(Config.SoundMode, mode);
  }
}

// Every check box and radio button the "feel" page shows, the dialog's own box
// below the pages among them, underlines a letter no other control there has,
// and Alt with that letter reaches it: a check box toggles, a radio button is
// chosen; the disabled box stays as it is.
TEST_F(LookAndFeelTest, EveryControlOnFeelHasALetterOfItsOwn) {
  EXPECT_EQ(Run([](TChooseColorDlg &dialog) {
              dialog.activateWindow();
              ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
              std::map<QString, QStringList> owners;  // the controls by the key that reaches them
              std::vector<std::pair<QAbstractButton *, QKeySequence>> reached;
              const auto take = [&](QWidget *widget, const QString &text) {
                const QKeySequence key = QKeySequence::mnemonic(text);
                if (key.isEmpty()) return false;
                owners[key.toString()] << widget->objectName();
                return true;
              };
              for (QWidget *widget : dialog.findChildren<QWidget *>()) {
                if (!widget->isVisible()) continue;
                if (auto *box = qobject_cast<QGroupBox *>(widget)) take(box, box->title());
                if (auto *label = qobject_cast<QLabel *>(widget)) take(label, label->text());
                auto *button = qobject_cast<QAbstractButton *>(widget);
                if (!button) continue;
                const bool choice = qobject_cast<QCheckBox *>(button) || qobject_cast<QRadioButton *>(button);
                if (take(button, button->text()))
                  reached.emplace_back(button, QKeySequence::mnemonic(button->text()));
                else
                  EXPECT_FALSE(choice) << button->objectName().toStdString() << " has no letter";
              }
              auto *notebook = Child<QTabWidget>(dialog, "TabbedNotebook1");
              for (int i = 0; i < notebook->count(); ++i) take(notebook, notebook->tabText(i));
              ASSERT_FALSE(reached.empty());
              for (const auto &[key, controls] : owners)
                EXPECT_EQ(controls.size(), 1)
                    << key.toStdString() << " is shared by " << controls.join(QStringLiteral(", ")).toStdString();

              auto *ok = Child<QPushButton>(dialog, "OKBtn");
              for (const auto &control : reached) {
                QAbstractButton *button = control.first;
                const QKeySequence key = control.second;
                const std::string name = button->objectName().toStdString();
                const bool before = button->isChecked();
                const bool after = qobject_cast<QRadioButton *>(button) ? true : !before;
                ok->setFocus();
                QTest::keyClick(&dialog, key[0].key(), key[0].keyboardModifiers());
                if (!button->isEnabled()) {
                  // What the key set going has been handled once an event posted after it is.
                  bool handled = false;
                  QTimer::singleShot(0, [&handled] { handled = true; });
                  EXPECT_TRUE(WaitFor([&] { return handled; }, 30000));
                  EXPECT_EQ(button->isChecked(), before) << name;
                  continue;
                }
                EXPECT_TRUE(WaitFor([&] { return button->hasFocus() && button->isChecked() == after; }, 30000))
                    << key.toString().toStdString() << " does not reach " << name;
              }
              Click(Child<QPushButton>(dialog, "CancelBtn"));
            }),
            2);
}

TEST_F(LookAndFeelTest, ChoosingASetClosesAtOnceAndLoadsIt) {
  const uint32_t light = Config.LightSquareColor, dark = Config.DarkSquareColor;
  EXPECT_EQ(Run([](TChooseColorDlg &dialog) {
              // Colours changed first are not stored with the set.
              ClickTab(Child<QTabWidget>(dialog, "TabbedNotebook1"), QStringLiteral("colors"));
              Click(Child<QPushButton>(dialog, "gray"));
              Click(Child<QCheckBox>(dialog, "CoordinateBox"));
              DoubleClickSet(dialog, QStringLiteral("Staunton64.pcs"));
            }),
            TChooseColorDlg::PieceSetChosen);
  EXPECT_EQ(ShortStringText(Config.PieceSetFile), "Staunton64.pcs");
  EXPECT_EQ(Config.LightSquareColor, light);
  EXPECT_EQ(Config.DarkSquareColor, dark);
  EXPECT_EQ(Config.ShowCoordinates, 1);
  EXPECT_EQ(PieceImages[0].width(), 64);
  EXPECT_EQ(SquareSize, 68);
  // The board grows to eight squares of the new size, centred in its frame, with the new pieces.
  EXPECT_EQ(m_board->BoardPixelSize(), 544);
  EXPECT_EQ(m_board->geometry(), m_frame.BoardArea());
  EXPECT_EQ(m_board->geometry(), QRect(28, 28, 544, 544));
  EXPECT_EQ(m_board->BoardPicture().size(), QSize(544, 544));
  EXPECT_EQ(CornerOfA1(), ColorFromRef(dark).rgb());
  EXPECT_EQ(m_board->BoardPicture().pixel(34, 510), PieceImages[2].pixel(32, 32)) << "the centre of the rook on a1";
  SaveScreenshot(m_frame, QStringLiteral("board-large-set"));

  // The set in use is shown, and "&Default" goes back to the built-in pieces.
  EXPECT_EQ(Run([](TChooseColorDlg &dialog) {
              ClickTab(Child<QTabWidget>(dialog, "TabbedNotebook1"), QStringLiteral("pieces"));
              EXPECT_EQ(Child<QLabel>(dialog, "Label2")->text(), "Staunton64.pcs");
              auto *button = Child<QPushButton>(dialog, "Button1");
              EXPECT_TRUE(button->isEnabled());
              Click(button);
            }),
            TChooseColorDlg::PieceSetChosen);
  EXPECT_EQ(Config.PieceSetFile.Length, 0);
  EXPECT_EQ(SquareSize, 46);
  EXPECT_EQ(PieceImages, m_builtIn);
  // The built-in pieces' board, grown to the largest that fits the 600-pixel frame with its margins.
  EXPECT_EQ(m_board->Square(), (600 - 2 * TBoardFrame::BoardMargin) / 8);
  EXPECT_EQ(m_board->geometry(), QRect(48, 48, 504, 504));
  EXPECT_EQ(m_board->BoardPicture().size(), QSize(504, 504));
}

TEST_F(LookAndFeelTest, ADamagedSetFallsBackToTheBuiltInPieces) {
  MessageLog messages;
  EXPECT_EQ(Run([](TChooseColorDlg &dialog) { DoubleClickSet(dialog, QStringLiteral("Broken.pcs")); }),
            TChooseColorDlg::PieceSetChosen);
  ASSERT_EQ(messages.seen.size(), 1u);
  EXPECT_EQ(messages.seen[0].caption, "Invalid piece file");
  EXPECT_TRUE(messages.seen[0].text.startsWith("Error: \"Broken.pcs\" cannot be used as a piece set ("))
      << messages.seen[0].text.toStdString();
  EXPECT_EQ(Config.PieceSetFile.Length, 0);
  EXPECT_EQ(SquareSize, 46);
  EXPECT_EQ(PieceImages, m_builtIn);
}

// A set the user dropped in ~/.local/share/kavrin, or one installed in a data
// folder of the desktop, is listed beside the program's own (each name once) and
// loads, now and at the next start.
struct SetPlace {
  const char *name;
  const char *variable;  // the desktop's folder variable that leads to it
};

class SetElsewhereTest : public LookAndFeelTest, public ::testing::WithParamInterface<SetPlace> {};

TEST_P(SetElsewhereTest, IsListedOnceAndLoads) {
  QTemporaryDir data;
  ASSERT_TRUE(data.isValid());
  const ScopedEnvironment place(GetParam().variable, data.path());
  ASSERT_TRUE(QDir().mkpath(data.filePath("kavrin")));
  ASSERT_TRUE(QFile::copy(KAVRIN_LARGE_SET, data.filePath("kavrin/Dropped.pcs")));
  ASSERT_TRUE(QFile::copy(KAVRIN_LARGE_SET, data.filePath("kavrin/Staunton64.pcs")));
  // No set, though named as one: a folder, and a link to a pipe, whose open
  // would wait for a writer for good.
  ASSERT_TRUE(QDir().mkpath(data.filePath("kavrin/Folder.pcs")));
  ASSERT_EQ(::mkfifo(QFile::encodeName(data.filePath("pipe")).constData(), 0600), 0);
  ASSERT_TRUE(QFile::link(data.filePath("pipe"), data.filePath("kavrin/Pipe.pcs")));

  MessageLog messages;
  EXPECT_EQ(Run([](TChooseColorDlg &dialog) {
              ClickTab(Child<QTabWidget>(dialog, "TabbedNotebook1"), QStringLiteral("pieces"));
              auto *list = Child<QListWidget>(dialog, "FileListBox1");
              QStringList sets;
              for (int i = 0; i < list->count(); ++i) sets << list->item(i)->text();
              EXPECT_EQ(sets, QStringList({"Broken.pcs", "Dropped.pcs", "Staunton64.pcs"}));
              DoubleClickSet(dialog, QStringLiteral("Dropped.pcs"));
            }),
            TChooseColorDlg::PieceSetChosen);
  EXPECT_TRUE(messages.seen.empty());
  EXPECT_EQ(ShortStringText(Config.PieceSetFile), "Dropped.pcs");
  EXPECT_EQ(SquareSize, 68);

  // The next start finds the stored name again.
  LoadPieceImages();
  EXPECT_TRUE(messages.seen.empty());
  EXPECT_EQ(ShortStringText(Config.PieceSetFile), "Dropped.pcs");
  EXPECT_EQ(SquareSize, 68);

  // A settings record naming the pipe loads the built-in pieces, with a message.
  SetShortStringText(Config.PieceSetFile, QStringLiteral("Pipe.pcs"));
  LoadPieceImages();
  EXPECT_EQ(messages.seen.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Places, SetElsewhereTest,
                         ::testing::Values(SetPlace{"UsersDataFolder", "XDG_DATA_HOME"},
                                           SetPlace{"InstalledDataFolder", "XDG_DATA_DIRS"}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(LookAndFeelTest, EscapeCancelsAndF1OpensTheHelp) {
  const QByteArray before = ConfigBytes();
  EXPECT_EQ(Run([](TChooseColorDlg &dialog) {
              ClickTab(Child<QTabWidget>(dialog, "TabbedNotebook1"), QStringLiteral("colors"));
              Click(Child<QPushButton>(dialog, "blue"));
              // Keys reach the window the user works in: the dialog, once it is active.
              dialog.activateWindow();
              EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
              QTest::keyClick(&dialog, Qt::Key_F1);
              QTest::keyClick(&dialog, Qt::Key_Escape);
            }),
            2);
  EXPECT_EQ(ConfigBytes(), before);
  ASSERT_NE(platform::HelpWindow(), nullptr);
  EXPECT_EQ(platform::HelpWindow()->source().fragment(), "context-503");
  platform::HelpWindow()->close();
}

// "What just happened": three boxes on "feel", kept in a file of our own
// beside the record, which stays byte for byte as it was.
class BoardMarksOptions : public LookAndFeelTest {
 protected:
  void SetUp() override {
    LookAndFeelTest::SetUp();
    ASSERT_TRUE(m_dir.isValid());
    SetConfigPath(m_dir.filePath(QStringLiteral("kavrin.cfg")));
    LoadBoardMarks();
  }
  void TearDown() override {
    SetConfigPath(OwnConfigPath());
    BoardMarks() = {};
    LookAndFeelTest::TearDown();
  }
  QTemporaryDir m_dir;
};

constexpr const char *MarkBoxes[] = {"LastMoveBox", "ShowCheckBox", "LegalMovesBox"};

TEST_F(BoardMarksOptions, AreOffAtFirstAndKeptBetweenRunsOutsideTheRecord) {
  EXPECT_EQ(BoardMarks(), TBoardMarks{});
  const QByteArray record = ConfigBytes();
  EXPECT_EQ(Run([](TChooseColorDlg &dialog) {
              const QStringList captions = {"Show l&ast move", "Show c&heck", "Show legal &moves while dragging"};
              auto *feel = Child<QWidget>(dialog, "feel");
              ASSERT_NE(feel, nullptr);
              // The page's own controls stay where they are; the new boxes lie on the
              // page, wholly visible and clear of them.
              const std::pair<const char *, QPoint> described[] = {{"RMBRadio", {9, 7}},
                                                                   {"RadioSound", {185, 7}},
                                                                   {"CheckBox3", {17, 144}},
                                                                   {"LimDragBox", {17, 174}},
                                                                   {"CheckBox1", {17, 204}}};
              for (int i = 0; i < 3; ++i) {
                auto *box = Child<QCheckBox>(dialog, MarkBoxes[i]);
                ASSERT_NE(box, nullptr);
                EXPECT_EQ(box->parentWidget(), feel);
                // The longest caption is broken into two lines to fit beside the left column.
                EXPECT_EQ(box->text().replace(QLatin1Char('\n'), QLatin1Char(' ')), captions[i]);
                EXPECT_FALSE(box->isChecked());
                EXPECT_TRUE(feel->rect().contains(box->geometry())) << MarkBoxes[i];
                EXPECT_GE(box->width(), box->sizeHint().width()) << MarkBoxes[i];
                for (const auto &[name, at] : described) {
                  auto *control = Child<QWidget>(dialog, name);
                  ASSERT_NE(control, nullptr);
                  EXPECT_EQ(control->pos(), at) << name;
                  EXPECT_FALSE(box->geometry().intersects(control->geometry())) << MarkBoxes[i] << " " << name;
                }
              }
              for (const char *name : MarkBoxes) Click(Child<QCheckBox>(dialog, name));
              SaveScreenshot(dialog, QStringLiteral("look-and-feel-feel-marks"));
              Click(Child<QPushButton>(dialog, "OKBtn"));
            }),
            1);
  EXPECT_EQ(ConfigBytes(), record);
  EXPECT_EQ(sizeof(Config), 364u);
  EXPECT_TRUE(QFile::exists(m_dir.filePath(QStringLiteral("kavrin-board.ini"))));
  EXPECT_EQ(BoardMarks(), (TBoardMarks{true, true, true}));

  // The next run reads them back.
  BoardMarks() = {};
  LoadBoardMarks();
  EXPECT_EQ(BoardMarks(), (TBoardMarks{true, true, true}));

  // Shown ticked; a change that is cancelled is not kept.
  EXPECT_EQ(Run([](TChooseColorDlg &dialog) {
              for (const char *name : MarkBoxes) EXPECT_TRUE(Child<QCheckBox>(dialog, name)->isChecked()) << name;
              Click(Child<QCheckBox>(dialog, "ShowCheckBox"));
              Click(Child<QPushButton>(dialog, "CancelBtn"));
            }),
            2);
  LoadBoardMarks();
  EXPECT_EQ(BoardMarks(), (TBoardMarks{true, true, true}));

  // One turned off with OK is off in the next run.
  EXPECT_EQ(Run([](TChooseColorDlg &dialog) {
              Click(Child<QCheckBox>(dialog, "ShowCheckBox"));
              Click(Child<QPushButton>(dialog, "OKBtn"));
            }),
            1);
  LoadBoardMarks();
  EXPECT_EQ(BoardMarks(), (TBoardMarks{true, false, true}));
}

// OK on a full disk: the marks take effect, the file of the last run stays
// whole, and the person is told where and why.
TEST_F(BoardMarksOptions, AFullDiskKeepsTheOldFileAndSaysSo) {
  const QString path = m_dir.filePath(QStringLiteral("kavrin-board.ini"));
  const QByteArray old = "[Board]\nShowLastMove=true\nShowCheck=false\nShowLegalMoves=false\n";
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(old);
  }
  LoadBoardMarks();
  MessageLog messages;
  {
    const FileSizeLimit full(10);
    ASSERT_TRUE(full.set());
    EXPECT_EQ(Run([](TChooseColorDlg &dialog) {
                Click(Child<QCheckBox>(dialog, "ShowCheckBox"));
                Click(Child<QPushButton>(dialog, "OKBtn"));
              }),
              1);
  }
  EXPECT_EQ(BoardMarks(), (TBoardMarks{true, true, false}));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), old);
  ASSERT_EQ(messages.seen.size(), 1u);
  EXPECT_EQ(messages.seen[0].text, "The board marks could not be saved to " + path + ": File too large");
  EXPECT_EQ(messages.seen[0].icon, platform::MessageIcon::Warning);
}

TEST_F(BoardMarksOptions, ADamagedFileLeavesThemOff) {
  QFile file(m_dir.filePath(QStringLiteral("kavrin-board.ini")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("[Board]\nShowLastMove=banana\nShowCheck=\x01\xff\nShowLegalMoves=true\n[Board\n=\n");
  file.close();
  LoadBoardMarks();
  EXPECT_EQ(BoardMarks(), (TBoardMarks{false, false, true}));
}

TEST_F(BoardMarksOptions, ScreenshotsOfEachMarkOn) {
  // For a person to look at: after 1. f3 e5 2. g4 Qh4#, and the queen lifted after 1. e4 e5.
  const auto play = [](std::initializer_list<const char *> moves) {
    NewGame();
    for (const char *text : moves) {
      MoveRecord move{};
      move.fromFile = static_cast<uint8_t>(text[0] - 'a' + 1);
      move.fromRank = static_cast<uint8_t>(text[1] - '0');
      move.toFile = static_cast<uint8_t>(text[2] - 'a' + 1);
      move.toRank = static_cast<uint8_t>(text[3] - '0');
      ASSERT_EQ(SubmitMove(&move), QUILLON_OK) << text;
    }
  };
  play({"f2f3", "e7e5", "g2g4", "d8h4"});
  BoardMarks() = {true, false, false};
  m_board->ReloadPosition();
  EXPECT_TRUE(SaveScreenshot(m_frame, QStringLiteral("board-marks-last-move")));
  BoardMarks() = {false, true, false};
  m_board->repaint();
  EXPECT_TRUE(SaveScreenshot(m_frame, QStringLiteral("board-marks-check")));
  play({"e2e4", "e7e5"});
  BoardMarks() = {false, false, true};
  m_board->ReloadPosition();
  const QPoint queen = m_board->SquareRect({4, 1}).center();
  QTest::mousePress(m_board, Qt::LeftButton, {}, queen);
  QTest::mouseMove(m_board, queen + QPoint(30, -70));
  EXPECT_TRUE(SaveScreenshot(m_frame, QStringLiteral("board-marks-legal-moves")));
  QTest::mouseRelease(m_board, Qt::LeftButton, {}, queen);
  BoardMarks() = {true, true, true};
  m_board->ReloadPosition();
  EXPECT_TRUE(SaveScreenshot(m_frame, QStringLiteral("board-marks-all")));
}

}  // namespace
