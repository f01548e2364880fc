/*
 * Builds the Game information dialog from a game's tag pairs. The six roster fields of Fields
 * become line edits, Result becomes a combo box, and every other tag goes into a read-only table.
 * The constructor fills m_given and m_edits in Fields' order, so roster() can pair them by index.
 * accept() checks an edited date before the dialog may close, and the caller reads roster() only
 * after exec() returns Accepted.
 */
#include "GameInfoDlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "GameRecords.h"
#include "platform/MessageBox.h"

namespace {

// tag is the PGN tag name matched against the game's tags, label is the form's caption with its
// access key, and name becomes the edit's object name.
struct Field {
  const char *tag, *label, *name;
};
constexpr Field Fields[] = {{"Event", "&Event:", "EventEdit"}, {"Site", "&Site:", "SiteEdit"},
                            {"Date", "&Date:", "DateEdit"},    {"Round", "R&ound:", "RoundEdit"},
                            {"White", "&White:", "WhiteEdit"}, {"Black", "&Black:", "BlackEdit"}};
// Index of the Date entry in Fields; the constructor and accept() both reach the date edit by it,
// so it must follow any change in Fields' order.
constexpr size_t DateField = 2;
// The only results the combo box offers; the last, "*", is chosen when the game's Result tag is
// missing or matches none of them.
constexpr const char *Results[] = {"1-0", "0-1", "1/2-1/2", "*"};

// True for Result and the six tags of Fields, which the form edits; only the remaining tags go to
// the table.
bool IsRoster(const std::string &name) {
  return name == "Result" ||
         std::any_of(std::begin(Fields), std::end(Fields), [&](const Field &field) { return name == field.tag; });
}

// The first tag with exactly this name wins; a missing tag gives an empty string, so its field
// starts empty.
std::string ValueOf(const std::vector<pgn::Tag> &tags, const char *name) {
  const auto tag = std::find_if(tags.begin(), tags.end(), [&](const pgn::Tag &t) { return t.name == name; });
  return tag == tags.end() ? std::string() : tag->value;
}

// A value as a field shows it: a huge one (a broken or hostile file holds a
// megabyte) as its start and an ellipsis, which is quick to lay out. The
// game keeps the whole value unless the field is edited.
constexpr qsizetype ShownCharacters = 200;
// A value of at most 200 bytes is shown unchanged. A longer one is decoded from at most 800 bytes,
// because a UTF-8 character takes at most four bytes. If that still gives no more than 200 UTF-16
// units, the value is shown whole: 300 bytes of two-byte characters decode to 150 units.
QString Shown(const std::string &value) {
  if (value.size() <= static_cast<size_t>(ShownCharacters)) return QString::fromStdString(value);
  QString text =
      QString::fromUtf8(value.data(), static_cast<qsizetype>(std::min<size_t>(value.size(), 4 * ShownCharacters)));
  if (text.size() <= ShownCharacters) return QString::fromStdString(value);
  qsizetype cut = ShownCharacters;
  // Cutting between the halves of a surrogate pair would leave a broken character, so the cut
  // moves back one unit, to 199.
  if (text[cut - 1].isHighSurrogate()) --cut;
  return text.left(cut) + QChar(0x2026);
}

}  // namespace

TGameInfoDlg::TGameInfoDlg(const std::vector<pgn::Tag> &tags, QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("GameInfoDlg"));
  setWindowTitle(QStringLiteral("Game information"));
  auto *layout = new QVBoxLayout(this);
  auto *form = new QFormLayout;
  for (const Field &field : Fields) {
    m_given.push_back(ValueOf(tags, field.tag));
    auto *edit = new QLineEdit(Shown(m_given.back()), this);
    edit->setObjectName(QString::fromLatin1(field.name));
    // This field's edit is not yet in m_edits, so m_edits' size equals the field's index here.
    if (m_edits.size() == DateField) edit->setPlaceholderText(QStringLiteral("YYYY.MM.DD"));
    auto *label = new QLabel(QString::fromLatin1(field.label), this);
    label->setBuddy(edit);
    form->addRow(label, edit);
    m_edits.push_back(edit);
  }
  m_result = new QComboBox(this);
  m_result->setObjectName(QStringLiteral("ResultBox"));
  for (const char *result : Results) m_result->addItem(QString::fromLatin1(result));
  const int shown = m_result->findText(QString::fromStdString(ValueOf(tags, "Result")));
  // findText needs an exact match, so a result such as "1/2" falls back to the last item, "*".
  m_result->setCurrentIndex(shown >= 0 ? shown : m_result->count() - 1);
  auto *resultLabel = new QLabel(QStringLiteral("&Result:"), this);
  resultLabel->setBuddy(m_result);
  form->addRow(resultLabel, m_result);
  layout->addLayout(form);

  // The tags beyond the roster are the game's as they came; they are shown, not edited.
  layout->addWidget(new QLabel(QStringLiteral("Other tags:"), this));
  m_others = new QTableWidget(0, 2, this);
  m_others->setObjectName(QStringLiteral("OtherTags"));
  m_others->setHorizontalHeaderLabels({QStringLiteral("Tag"), QStringLiteral("Value")});
  m_others->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_others->verticalHeader()->hide();
  m_others->horizontalHeader()->setStretchLastSection(true);
  // Tags are listed in the order given, and their names and values are shortened by Shown() like
  // the fields.
  for (const pgn::Tag &tag : tags) {
    if (IsRoster(tag.name)) continue;
    const int row = m_others->rowCount();
    m_others->insertRow(row);
    m_others->setItem(row, 0, new QTableWidgetItem(Shown(tag.name)));
    m_others->setItem(row, 1, new QTableWidgetItem(Shown(tag.value)));
  }
  layout->addWidget(m_others);

  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OKBtn"));
  buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("CancelBtn"));
  connect(buttons, &QDialogButtonBox::accepted, this, &TGameInfoDlg::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &TGameInfoDlg::reject);
  layout->addWidget(buttons);
  resize(420, sizeHint().height());
}

// Returns seven tags: Event through Black, then Result. isModified is set only by the person's
// typing, so an untouched field returns its m_given value whole, even when its edit shows only the
// start with an ellipsis.
std::vector<pgn::Tag> TGameInfoDlg::roster() const {
  std::vector<pgn::Tag> tags;
  for (size_t i = 0; i < m_edits.size(); ++i)
    tags.push_back({Fields[i].tag, m_edits[i]->isModified() ? m_edits[i]->text().toStdString() : m_given[i]});
  tags.push_back({"Result", m_result->currentText().toStdString()});
  return tags;
}

void TGameInfoDlg::accept() {
  QLineEdit *date = m_edits[DateField];
  // An empty date is an unknown one, written "????.??.??"; one left as it
  // came is the game's own business.
  if (date->isModified() && !date->text().isEmpty() && !records::IsPgnDate(date->text())) {
    platform::ShowMessageBox(QStringLiteral("\"%1\" is not a date as PGN writes it. Write the date as YYYY.MM.DD, "
                                            "with ? for what is not known: 2024.05.17, 2024.05.?? or ????.??.??.")
                                 .arg(date->text()),
                             QStringLiteral("Game information"), platform::MessageButtons::Ok,
                             platform::MessageIcon::Warning);
    date->setFocus();
    date->selectAll();
    return;
  }
  QDialog::accept();
}
