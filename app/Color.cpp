/*
 * Builds and runs the modal look & feel dialog, with tabs for the two square colours, the piece
 * set and feel options. FormCreate fills the controls from the global Config and BoardMarks. The
 * two swatches and three sliders edit one colour at a time through m_current, and SetTrackBars
 * blocks the slider signals so values only flow from the sliders to the swatch. OK writes colours
 * and options back to Config and saves the board marks at once; choosing a set or "&Default"
 * stores only PieceSetFile and ends with PieceSetChosen. RunLookAndFeelDialog then reloads images
 * or repaints according to the result.
 */
#include "Color.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShortcut>
#include <QSlider>
#include <QTabWidget>

#include "BoardFrame.h"
#include "BoardMarks.h"
#include "Config.h"
#include "MyPanelBoard.h"
#include "PieceSets.h"
#include "platform/Help.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"

namespace {

constexpr int HelpLookAndFeel = 503;

// Packs a colour as 0x00BBGGRR, red in the low byte: Rgb(0, 191, 191) gives 0x00BFBF00.
constexpr uint32_t Rgb(uint32_t red, uint32_t green, uint32_t blue) { return red | green << 8 | blue << 16; }

struct Preset {
  const char *name;
  uint32_t light, dark;
};

// The colour schemes of the preset buttons; a button's tag is its row + 1.
constexpr Preset Presets[] = {
    {"blue", Rgb(0, 255, 255), Rgb(0, 191, 191)},     {"green", Rgb(0, 191, 0), Rgb(128, 128, 0)},
    {"yellow", Rgb(255, 255, 0), Rgb(191, 191, 0)},   {"red", Rgb(192, 192, 192), Rgb(255, 0, 0)},
    {"gray", Rgb(192, 192, 192), Rgb(128, 128, 128)},
};
// One y position per row of Presets; the constructor's loop places five buttons, so both arrays
// need five entries.
constexpr int PresetY[] = {19, 43, 67, 91, 113};

// A slider for one byte of a colour, 0..255, with a tick every 64.
QSlider *TrackBar(QWidget *page, const char *name, int y, int height) {
  auto *bar = new QSlider(Qt::Horizontal, page);
  bar->setObjectName(QString::fromLatin1(name));
  bar->setRange(0, 255);
  bar->setTickInterval(64);
  bar->setTickPosition(QSlider::TicksBelow);
  bar->setGeometry(10, y, 247, height);
  return bar;
}

// Only the position is given; adjustSize sizes the box to its caption.
QCheckBox *CheckBox(QWidget *parent, const char *name, const QString &text, int x, int y) {
  auto *box = new QCheckBox(text, parent);
  box->setObjectName(QString::fromLatin1(name));
  box->move(x, y);
  box->adjustSize();
  return box;
}

// A radio group: a titled box of exclusive buttons numbered from 0.
QGroupBox *RadioGroup(QWidget *page, const char *name, const QString &title, const QStringList &items,
                      QButtonGroup *&group, QRect place) {
  auto *box = new QGroupBox(title, page);
  box->setObjectName(QString::fromLatin1(name));
  box->setGeometry(place);
  // The group is handed back through the reference and is parented to the box, so it is deleted
  // with it.
  group = new QButtonGroup(box);
  for (int i = 0; i < items.size(); ++i) {
    auto *button = new QRadioButton(items[i], box);
    button->setObjectName(QStringLiteral("%1_%2").arg(QString::fromLatin1(name)).arg(i));
    // Buttons sit 30 px apart: with three items the last ends at 26 + 60 + 24 = 110, inside the
    // 121 px boxes used here.
    button->setGeometry(12, 26 + 30 * i, place.width() - 20, 24);
    // The id is the row index, so checkedId() and button(i) map straight to a setting such as
    // SoundMode.
    group->addButton(button, i);
  }
  return box;
}

}  // namespace

TColorPanel::TColorPanel(QWidget *parent) : QFrame(parent) {
  setFrameShape(QFrame::Panel);
  setFrameShadow(QFrame::Raised);
  setLineWidth(3);
  // Needed so the palette's Window colour set by SetColor actually fills the swatch.
  setAutoFillBackground(true);
}

void TColorPanel::SetColor(uint32_t color) {
  m_color = color;
  QPalette colors = palette();
  // Unpacks 0x00BBGGRR: 0x00804000 gives red 0x00, green 0x40, blue 0x80; the top byte is ignored.
  colors.setColor(QPalette::Window, QColor(static_cast<int>(color & 255), static_cast<int>(color >> 8 & 255),
                                           static_cast<int>(color >> 16 & 255)));
  setPalette(colors);
}

void TColorPanel::mousePressEvent(QMouseEvent *event) {
  // Remembered so the release can tell a click from a release whose press began elsewhere or with
  // another button.
  m_pressed = event->button() == Qt::LeftButton;
  QFrame::mousePressEvent(event);
}

void TColorPanel::mouseReleaseEvent(QMouseEvent *event) {
  // A click is a press and a release of the left button on the panel.
  const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  // Cleared on every release, so a later release without a new press is never taken as a click.
  m_pressed = false;
  QFrame::mouseReleaseEvent(event);
  if (click) emit clicked();
}

TChooseColorDlg::TChooseColorDlg(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("ChooseColorDlg"));
  setWindowTitle(QStringLiteral("Board look & feel..."));
  setFixedSize(385, 319);
  QFont dialogFont = font();
  // The first family is preferred, and the widget's own family stays as the fallback.
  dialogFont.setFamilies({QStringLiteral("MS Sans Serif"), dialogFont.family()});
  dialogFont.setPixelSize(14);
  setFont(dialogFont);
  // Centres the fixed-size dialog on the primary screen; with no screen it keeps its default
  // place.
  if (QScreen *screen = QGuiApplication::primaryScreen()) move(screen->availableGeometry().center() - rect().center());

  OKBtn = new QPushButton(QStringLiteral("OK"), this);
  OKBtn->setObjectName(QStringLiteral("OKBtn"));
  OKBtn->setGeometry(177, 281, 93, 30);
  OKBtn->setDefault(true);
  connect(OKBtn, &QPushButton::clicked, this, &TChooseColorDlg::OKBtnClick);
  CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
  CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
  CancelBtn->setGeometry(281, 281, 93, 30);
  // Goes through the reject override, so Cancel ends with result 2.
  connect(CancelBtn, &QPushButton::clicked, this, &TChooseColorDlg::reject);
  CoordinateBox = CheckBox(this, "CoordinateBox", QStringLiteral("&Coordinates"), 32, 281);
  // Keeps the width adjustSize gave but fixes the height at 23 px.
  CoordinateBox->resize(CoordinateBox->width(), 23);

  TabbedNotebook1 = new QTabWidget(this);
  TabbedNotebook1->setObjectName(QStringLiteral("TabbedNotebook1"));
  TabbedNotebook1->setGeometry(9, 9, 365, 258);
  // The pages are created without a parent; addTab takes them into the tab widget.
  auto *colors = new QWidget;
  colors->setObjectName(QStringLiteral("colors"));
  auto *pieces = new QWidget;
  pieces->setObjectName(QStringLiteral("pieces"));
  auto *feel = new QWidget;
  feel->setObjectName(QStringLiteral("feel"));
  TabbedNotebook1->addTab(colors, QStringLiteral("colors"));
  TabbedNotebook1->addTab(pieces, QStringLiteral("pieces"));
  TabbedNotebook1->addTab(feel, QStringLiteral("feel"));

  // "colors": the two swatches, the bars of the current one, the presets.
  Panel1 = new TColorPanel(colors);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setGeometry(18, 20, 110, 107);
  // Starts sunken because FormCreate makes Panel1 the swatch the bars edit.
  Panel1->setFrameShadow(QFrame::Sunken);
  connect(Panel1, &TColorPanel::clicked, this, &TChooseColorDlg::Panel1Click);
  Panel2 = new TColorPanel(colors);
  Panel2->setObjectName(QStringLiteral("Panel2"));
  Panel2->setGeometry(134, 20, 117, 107);
  connect(Panel2, &TColorPanel::clicked, this, &TChooseColorDlg::Panel2Click);
  TrackBar1 = TrackBar(colors, "TrackBar1", 149, 22);
  TrackBar2 = TrackBar(colors, "TrackBar2", 173, 23);
  TrackBar3 = TrackBar(colors, "TrackBar3", 196, 23);
  for (QSlider *bar : {TrackBar1, TrackBar2, TrackBar3})
    connect(bar, &QSlider::valueChanged, this, &TChooseColorDlg::TrackBar1Change);
  m_presets = new QButtonGroup(this);
  for (int i = 0; i < 5; ++i) {
    auto *button = new QPushButton(QString::fromLatin1(Presets[i].name), colors);
    button->setObjectName(QString::fromLatin1(Presets[i].name));
    button->setGeometry(264, PresetY[i], 89, 22);
    // Ids start at 1, so ColBtnClick subtracts 1: id 1 is "blue".
    m_presets->addButton(button, i + 1);
  }
  connect(m_presets, &QButtonGroup::idClicked, this, &TChooseColorDlg::ColBtnClick);

  // "pieces": the sets beside the program and the one in use.
  Label1 = new QLabel(QStringLiteral("current pieceset:"), pieces);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->move(197, 32);
  Label1->adjustSize();
  Label2 = new QLabel(QStringLiteral("default"), pieces);
  Label2->setObjectName(QStringLiteral("Label2"));
  // Takes its height from Label1, which adjustSize has already fitted to its text.
  Label2->setGeometry(228, 57, 126, Label1->height());
  Button1 = new QPushButton(QStringLiteral("&Default"), pieces);
  Button1->setObjectName(QStringLiteral("Button1"));
  Button1->setGeometry(196, 169, 138, 32);
  connect(Button1, &QPushButton::clicked, this, &TChooseColorDlg::Button1Click);
  FileListBox1 = new QListWidget(pieces);
  FileListBox1->setObjectName(QStringLiteral("FileListBox1"));
  FileListBox1->setGeometry(16, 25, 145, 184);
  FileListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
  connect(FileListBox1, &QListWidget::itemDoubleClicked, this, &TChooseColorDlg::FileListBox1DblClick);

  // "feel": options, of which only the sound and limited dragging are kept.
  QButtonGroup *mouseButtons = nullptr;
  RMBRadio = RadioGroup(feel, "RMBRadio", QStringLiteral("Right mouse button"),
                        {QStringLiteral("&nothing"), QStringLiteral("&undo last move"), QStringLiteral("&query moves")},
                        mouseButtons, QRect(9, 7, 165, 121));
  // The right mouse button group always opens on "&nothing".
  mouseButtons->button(0)->setChecked(true);
  RadioSound = RadioGroup(feel, "RadioSound", QStringLiteral("sounds"),
                          {QStringLiteral("n&o sound"), QStringLiteral("move cl&ick"), QStringLiteral("move &sounds")},
                          m_sounds, QRect(185, 7, 160, 121));
  CheckBox3 = CheckBox(feel, "CheckBox3", QStringLiteral("&Redo on left click"), 17, 144);
  LimDragBox = CheckBox(feel, "LimDragBox", QStringLiteral("&Limited dragging"), 17, 174);
  CheckBox1 = CheckBox(feel, "CheckBox1", QStringLiteral("&Touching pieces allowed"), 17, 204);
  CheckBox1->setChecked(true);
  CheckBox1->setEnabled(false);
  // What the board shows of what just happened, in the room under the sounds:
  // the longest caption on two lines, and "Show c&heck" right of the last box
  // on the left, which reaches further than the others. Every control the page
  // shows, "&Coordinates" below it too, has a letter of its own.
  LegalMovesBox = CheckBox(feel, "LegalMovesBox", QStringLiteral("Show legal &moves\nwhile dragging"), 185, 132);
  LastMoveBox = CheckBox(feel, "LastMoveBox", QStringLiteral("Show l&ast move"), 185, 176);
  ShowCheckBox = CheckBox(feel, "ShowCheckBox", QStringLiteral("Show c&heck"), 215, 204);
  TabbedNotebook1->setCurrentWidget(feel);

  auto *help = new QShortcut(QKeySequence::HelpContents, this);
  connect(help, &QShortcut::activated, this, [] { platform::ShowHelp(HelpLookAndFeel); });

  // Runs last, because it fills controls that must all exist by then.
  FormCreate();
}

void TChooseColorDlg::FormCreate() {
  m_current = Panel1;
  Panel1->SetColor(Config.LightSquareColor);
  Panel2->SetColor(Config.DarkSquareColor);
  // The bars start on the light colour, matching m_current = Panel1.
  SetTrackBars(Config.LightSquareColor);
  FillFileList();
  // An empty set name means the default pieces: Label2 keeps "default" and "&Default" is disabled,
  // as it has nothing to reset.
  if (Config.PieceSetFile.Length != 0) {
    Label2->setText(ShortStringText(Config.PieceSetFile));
    Label2->setToolTip(Label2->text());
  } else {
    Button1->setEnabled(false);
  }
  CoordinateBox->setChecked(Config.ShowCoordinates != 0);
  // A sound mode no button stands for (only a damaged file has one) selects none.
  if (QAbstractButton *button = m_sounds->button(Config.SoundMode)) button->setChecked(true);
  LimDragBox->setChecked(Config.LimitedDragging != 0);
  const TBoardMarks &marks = BoardMarks();
  LastMoveBox->setChecked(marks.lastMove);
  ShowCheckBox->setChecked(marks.check);
  LegalMovesBox->setChecked(marks.legalMoves);
}

void TChooseColorDlg::FillFileList() {
  // The sets beside the program, the user's and the installed ones, each name once.
  FileListBox1->addItems(platform::DataFileNames({QStringLiteral("*.pcs")}));
}

void TChooseColorDlg::SetTrackBars(uint32_t color) {
  // The swatch already has this colour: the bars follow it without writing it back.
  const QSignalBlocker block1(TrackBar1), block2(TrackBar2), block3(TrackBar3);
  TrackBar1->setValue(static_cast<int>(color & 255));
  TrackBar2->setValue(static_cast<int>(color >> 8 & 255));
  // The blue part is clamped rather than masked: 0x01FF0000 >> 16 is 0x1FF and shows as 255.
  TrackBar3->setValue(static_cast<int>(std::min<uint32_t>(color >> 16, 255)));
}

void TChooseColorDlg::TrackBar1Change() {
  m_current->SetColor(
      static_cast<uint32_t>(TrackBar1->value() + 256 * TrackBar2->value() + 65536 * TrackBar3->value()));
}

void TChooseColorDlg::Panel1Click() {
  // Makes Panel1 the edited swatch; the bars take its colour and the sunken frame marks it as
  // current.
  m_current = Panel1;
  SetTrackBars(Panel1->Color());
  Panel1->setFrameShadow(QFrame::Sunken);
  Panel2->setFrameShadow(QFrame::Raised);
}

void TChooseColorDlg::Panel2Click() {
  m_current = Panel2;
  SetTrackBars(Panel2->Color());
  Panel2->setFrameShadow(QFrame::Sunken);
  Panel1->setFrameShadow(QFrame::Raised);
}

void TChooseColorDlg::ColBtnClick(int tag) {
  // tag is 1..5 from the preset buttons' ids.
  const Preset &preset = Presets[tag - 1];
  Panel1->SetColor(preset.light);
  Panel2->SetColor(preset.dark);
  // Both swatches change, so the bars re-read whichever one is current.
  SetTrackBars(m_current->Color());
}

void TChooseColorDlg::OKBtnClick() {
  // Config changes only in memory here; the record itself is written later.
  Config.LightSquareColor = Panel1->Color();
  Config.DarkSquareColor = Panel2->Color();
  Config.ShowCoordinates = CoordinateBox->isChecked() ? 1 : 0;
  // With no sound button checked (a mode FormCreate could not select), the stored sound mode is
  // left as it was.
  if (m_sounds->checkedId() >= 0) Config.SoundMode = static_cast<uint8_t>(m_sounds->checkedId());
  Config.LimitedDragging = LimDragBox->isChecked() ? 1 : 0;
  TBoardMarks &marks = BoardMarks();
  // Aggregate initialisation fills TBoardMarks in member order, so these three values must stay in
  // the order of its members.
  marks = {LastMoveBox->isChecked(), ShowCheckBox->isChecked(), LegalMovesBox->isChecked()};
  // Kept at once: the record is written at exit, this file of ours now.
  QString error;
  if (!SaveBoardMarks(error))
    platform::ShowMessageBox(
        QStringLiteral("The board marks could not be saved to %1: %2").arg(BoardSettingsPath(), error),
        QStringLiteral("Kavrin"), platform::MessageButtons::Ok, platform::MessageIcon::Warning);
  // Ends with OK even when saving the marks failed, since Config and the marks in memory already
  // hold the new values.
  done(1);
}

void TChooseColorDlg::FileListBox1DblClick(QListWidgetItem *item) {
  // Only the set is taken; what the other pages show is dropped.
  SetShortStringText(Config.PieceSetFile, item->text());
  done(PieceSetChosen);
}

void TChooseColorDlg::Button1Click() {
  // An empty name selects the default pieces, which FormCreate later shows as "default" with the
  // button disabled.
  SetShortStringText(Config.PieceSetFile, QString());
  done(PieceSetChosen);
}

void TChooseColorDlg::reject() { done(2); }

int RunLookAndFeelDialog(QWidget *parent, TBoardFrame *frame, TPaBoard *board) {
  int result = 0;
  {
    // The inner block destroys the dialog before the images are reloaded and the board repainted.
    TChooseColorDlg dialog(parent);
    result = dialog.exec();
  }
  if (result == TChooseColorDlg::PieceSetChosen) {
    // New pieces may have a new size: new buffers, then the board re-centred.
    LoadPieceImages();
    if (board) {
      board->ResizeBuffers();
      board->update();
    }
    if (frame) {
      frame->AlignControls();
      frame->update();
    }
  } else if (result == 1) {
    if (frame) frame->update();
    // The board is repainted at once, while the frame only schedules its update.
    if (board) board->repaint();
  }
  return result;
}
