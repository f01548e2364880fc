/*
 * Lists a text's games in a five-column table and returns the row the person picks, showing the
 * picked game's note in a label below the list. Each cell is built from the game's summary only
 * when the view asks for it. ChooseGame runs the dialog modally and maps any outcome but
 * acceptance to -1. TReadingProgress is called with the amount done and the total while a text is
 * read. It creates a modal bar only for a large, slow read and destroys it once the read is done.
 */
#include "GameChooser.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

#include "GameRecords.h"

TGameListModel::TGameListModel(const pgn::GameText &text, QObject *owner) : QAbstractTableModel(owner), m_text(text) {}

int TGameListModel::rowCount(const QModelIndex &parent) const {
  if (parent.isValid()) return 0;
  // Qt counts rows as int, so a text with more games than INT_MAX lists only the first INT_MAX of
  // them.
  return static_cast<int>(std::min<size_t>(m_text.games.size(), std::numeric_limits<int>::max()));
}

int TGameListModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : 5; }

QVariant TGameListModel::data(const QModelIndex &index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount()) return {};
  // Nothing is cached: each cell the view asks for computes the game's whole summary again.
  const records::GameSummary summary = records::SummaryOf(m_text, static_cast<size_t>(index.row()));
  switch (index.column()) {
    case 0:
      return summary.white;
    case 1:
      return summary.black;
    case 2:
      return summary.result;
    case 3:
      return summary.date;
    case 4:
      return QString::number(static_cast<qulonglong>(summary.moves));
    default:
      return {};
  }
}

QVariant TGameListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  static const char *const Headers[5] = {"White", "Black", "Result", "Date", "Moves"};
  // This range check keeps Headers from being read past its five entries.
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= 5) return {};
  return QString::fromLatin1(Headers[section]);
}

TGameChooser::TGameChooser(const pgn::GameText &text, QWidget *owner) : QDialog(owner), m_text(text) {
  setObjectName("GameChooser");
  setWindowTitle("Choose a game");
  auto *layout = new QVBoxLayout(this);

  m_list = new QTableView(this);
  m_list->setObjectName("GameList");
  // The view owns the model and deletes it with itself, but the model keeps only a reference to
  // `text`.
  m_list->setModel(new TGameListModel(text, m_list));
  m_list->verticalHeader()->hide();
  // Rows of one height: the view need not ask each row for its size.
  m_list->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_list->setSelectionMode(QAbstractItemView::SingleSelection);
  m_list->horizontalHeader()->setStretchLastSection(true);
  m_list->resizeColumnsToContents();
  // With row 0 selected, OK opens the first game without a click; an empty text selects nothing,
  // and ChosenGame then gives -1.
  if (!text.games.empty()) m_list->selectRow(0);
  connect(m_list, &QTableView::doubleClicked, this, &QDialog::accept);
  // This is connected after selectRow(0) because m_note does not exist yet; ShowNote below sets
  // the first row's note once the label is made.
  connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TGameChooser::ShowNote);
  layout->addWidget(m_list);

  m_note = new QLabel(this);
  m_note->setObjectName("NoteLabel");
  m_note->setWordWrap(true);
  layout->addWidget(m_note);
  ShowNote();

  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName("OKBtn");
  buttons->button(QDialogButtonBox::Cancel)->setObjectName("CancelBtn");
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  resize(560, 360);
}

int TGameChooser::ChosenGame() const {
  const QModelIndexList chosen = m_list->selectionModel()->selectedRows();
  // SelectRows with SingleSelection allows at most one selected row.
  return chosen.isEmpty() ? -1 : chosen.first().row();
}

void TGameChooser::ShowNote() {
  const int row = ChosenGame();
  const QString note = row < 0 ? QString() : QString::fromStdString(m_text.games[static_cast<size_t>(row)].note);
  m_note->setText(note);
  // The label is hidden when there is no note, so it leaves no empty gap.
  m_note->setVisible(!note.isEmpty());
}

int ChooseGame(QWidget *owner, const pgn::GameText &text) {
  TGameChooser chooser(text, owner);
  return chooser.exec() == QDialog::Accepted ? chooser.ChosenGame() : -1;
}

TReadingProgress::TReadingProgress(QWidget *owner) : m_owner(owner) { m_clock.start(); }

TReadingProgress::~TReadingProgress() = default;

void TReadingProgress::operator()(size_t done, size_t total) {
  // A small text is read before a bar could be seen.
  constexpr size_t LargeText = size_t{4} << 20;
  constexpr qint64 NoticeableMs = 300;
  // Reaching the total ends the read: the bar, if one was shown, is destroyed.
  if (done >= total) {
    m_bar.reset();
    return;
  }
  if (!m_bar) {
    // For example, a 10 MiB text gets a bar on the first call after 300 ms, while a 3 MiB text
    // never gets one.
    if (total < LargeText || m_clock.elapsed() < NoticeableMs) return;
    m_bar = std::make_unique<QProgressDialog>("Reading the games…", QString(), 0, 1000, m_owner);
    m_bar->setObjectName("ReadingProgress");
    m_bar->setWindowTitle("Kavrin");
    m_bar->setWindowModality(Qt::WindowModal);
    // The delay was already judged above, so the bar shows at once; auto-close and auto-reset are
    // off so it stays until reset() at the end.
    m_bar->setMinimumDuration(0);
    m_bar->setAutoClose(false);
    m_bar->setAutoReset(false);
  }
  const double part = total == 0 ? 1.0 : static_cast<double>(done) / static_cast<double>(total);
  // For example, 3 of 12 units done gives 0.25, which is 250 on the 0 to 1000 scale.
  m_bar->setValue(static_cast<int>(part * 1000));
}
