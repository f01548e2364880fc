#include "GameChooser.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "GameRecords.h"

TGameChooser::TGameChooser(const std::vector<pgn::PgnEntry> &games, QWidget *owner) : QDialog(owner) {
  setObjectName("GameChooser");
  setWindowTitle("Choose a game");
  auto *layout = new QVBoxLayout(this);

  m_list = new QTableWidget(static_cast<int>(games.size()), 5, this);
  m_list->setObjectName("GameList");
  m_list->setHorizontalHeaderLabels({"White", "Black", "Result", "Date", "Moves"});
  m_list->verticalHeader()->hide();
  m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_list->setSelectionMode(QAbstractItemView::SingleSelection);
  m_list->horizontalHeader()->setStretchLastSection(true);
  for (int row = 0; row < static_cast<int>(games.size()); ++row) {
    const records::GameSummary summary = records::SummaryOf(games[static_cast<size_t>(row)]);
    const QString cells[5] = {summary.white, summary.black, summary.result, summary.date,
                              QString::number(static_cast<qulonglong>(summary.moves))};
    for (int column = 0; column < 5; ++column) m_list->setItem(row, column, new QTableWidgetItem(cells[column]));
  }
  m_list->resizeColumnsToContents();
  if (!games.empty()) m_list->selectRow(0);
  connect(m_list, &QTableWidget::cellDoubleClicked, this, &QDialog::accept);
  layout->addWidget(m_list);

  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName("OKBtn");
  buttons->button(QDialogButtonBox::Cancel)->setObjectName("CancelBtn");
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  resize(560, 360);
}

int TGameChooser::ChosenGame() const {
  const QList<QTableWidgetItem *> chosen = m_list->selectedItems();
  return chosen.isEmpty() ? -1 : chosen.first()->row();
}

int ChooseGame(QWidget *owner, const std::vector<pgn::PgnEntry> &games) {
  TGameChooser chooser(games, owner);
  return chooser.exec() == QDialog::Accepted ? chooser.ChosenGame() : -1;
}
