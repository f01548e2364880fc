/*
 * Lets the person pick the engine the program plays with, and set its strength and resources.
 * AddEngineDlg collects a name, command line and working folder for an engine of their own.
 * EngineDlg lists the built-in engine, the installed candidates a probe answers for, and the
 * engines the person added. The probe's answers arrive asynchronously through Found and Rejected,
 * and each one rebuilds the list. All edits go into a working copy, m_edit, which becomes m_choice
 * only on OK. m_showing tells the dialog's own filling of the fields apart from a person's edits.
 */
#include "engines/EngineDlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

#include "levels.h"

namespace engines {

namespace {

// Sets the object name and returns the same pointer, so a widget can be created and named in one
// expression.
template <class Widget>
Widget *Named(Widget *widget, const char *name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

// Shows `wanted` within the option's range, its default when nothing was asked.
void ShowSpin(QSpinBox *spin, const uci::Option *option, int wanted) {
  // Without the option the field is disabled and shows 0, its only value.
  spin->setEnabled(option != nullptr);
  if (!option) {
    spin->setRange(0, 0);
    return;
  }
  spin->setRange(option->min, option->max);
  // A wanted value of 0 or less means nothing was asked, so the option's default is shown.
  // QSpinBox::setValue clamps to the range. For example, with Hash from 1 to 1024 and a default of
  // 16, a wanted 0 shows 16 and a wanted 4096 shows 1024.
  spin->setValue(wanted > 0 ? wanted : option->defaultValue.toInt());
}

}  // namespace

// This caption also counts as a taken name when addEngine picks a name for a new engine.
QString BuiltInEngineName() { return QObject::tr("Quillon (built in)"); }

AddEngineDlg::AddEngineDlg(QWidget *parent) : QDialog(parent) {
  setObjectName(QStringLiteral("AddEngineDlg"));
  setWindowTitle(tr("Add engine"));
  m_name = Named(new QLineEdit(this), "NameEdit");
  m_command = Named(new QLineEdit(this), "CommandEdit");
  m_folder = Named(new QLineEdit(this), "FolderEdit");
  auto *program = Named(new QPushButton(tr("&Browse..."), this), "ProgramBtn");
  auto *folder = Named(new QPushButton(tr("B&rowse..."), this), "FolderBtn");
  auto *form = new QFormLayout;
  form->addRow(tr("&Name:"), m_name);
  // A row of a field and its button gets no buddy from the form, and a label
  // without one shows its '&' and answers no Alt key: the field is named here.
  const auto fieldRow = [this, form](const QString &caption, QLineEdit *field, QPushButton *button) {
    auto *label = new QLabel(caption, this);
    label->setBuddy(field);
    auto *row = new QHBoxLayout;
    row->addWidget(field, 1);
    row->addWidget(button);
    form->addRow(label, row);
  };
  fieldRow(tr("&Command line:"), m_command, program);
  fieldRow(tr("&Working folder:"), m_folder, folder);
  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  m_ok = Named(buttons->button(QDialogButtonBox::Ok), "OKBtn");
  Named(buttons->button(QDialogButtonBox::Cancel), "CancelBtn");
  auto *layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(program, &QPushButton::clicked, this, &AddEngineDlg::BrowseProgram);
  connect(folder, &QPushButton::clicked, this, &AddEngineDlg::BrowseFolder);
  connect(m_name, &QLineEdit::textChanged, this, &AddEngineDlg::Check);
  connect(m_command, &QLineEdit::textChanged, this, &AddEngineDlg::Check);
  // Run once at the start, so OK begins disabled while both fields are empty.
  Check();
  // The width is fixed at 480; the height comes from the layout's hint.
  resize(480, sizeHint().height());
}

EngineEntry AddEngineDlg::entry() const {
  EngineEntry entry;
  // simplified trims the name and folds inner runs of blanks into one. left then keeps at most 80
  // characters.
  entry.name = m_name->text().simplified().left(80);
  entry.commandLine = m_command->text().trimmed();
  entry.folder = m_folder->text().trimmed();
  entry.userAdded = true;
  return entry;
}

void AddEngineDlg::BrowseProgram() {
  const QString program = QFileDialog::getOpenFileName(this, tr("Engine program"));
  if (program.isEmpty()) return;
  // The chosen program becomes the whole command line, replacing anything typed there.
  m_command->setText(JoinCommand({program}));
  const QFileInfo info(program);
  // The name and folder are filled only when empty, so values already typed are kept.
  if (m_name->text().isEmpty()) m_name->setText(info.fileName());
  if (m_folder->text().isEmpty()) m_folder->setText(info.absolutePath());
}

void AddEngineDlg::BrowseFolder() {
  // The folder picker opens at the folder already in the field.
  const QString folder = QFileDialog::getExistingDirectory(this, tr("Working folder"), m_folder->text());
  if (!folder.isEmpty()) m_folder->setText(folder);
}

void AddEngineDlg::Check() {
  // OK needs a non-empty name and a command line that splits into at least one word. A command of
  // only blanks is trimmed to empty and keeps OK disabled.
  m_ok->setEnabled(!entry().name.isEmpty() && !QProcess::splitCommand(entry().commandLine).isEmpty());
}

EngineDlg::EngineDlg(const EngineChoice &choice, QWidget *parent, const QStringList &folders)
    : QDialog(parent), m_choice(choice), m_edit(choice) {
  setObjectName(QStringLiteral("EngineDlg"));
  setWindowTitle(tr("Engine"));

  EngineList = Named(new QListWidget(this), "EngineList");
  StatusLabel = Named(new QLabel(this), "StatusLabel");
  StatusLabel->setWordWrap(true);
  AddBtn = Named(new QPushButton(tr("&Add..."), this), "AddBtn");
  RemoveBtn = Named(new QPushButton(tr("&Remove"), this), "RemoveBtn");
  LimitBox = Named(new QCheckBox(tr("&Limit strength"), this), "LimitBox");
  StrengthLabel = Named(new QLabel(tr("Elo:"), this), "StrengthLabel");
  StrengthEdit = Named(new QSpinBox(this), "StrengthEdit");
  LevelText = Named(new QLabel(this), "LevelText");
  ThreadsEdit = Named(new QSpinBox(this), "ThreadsEdit");
  HashEdit = Named(new QSpinBox(this), "HashEdit");
  HashEdit->setSuffix(tr(" MB"));

  auto *listButtons = new QVBoxLayout;
  listButtons->addWidget(AddBtn);
  listButtons->addWidget(RemoveBtn);
  listButtons->addStretch(1);
  auto *listRow = new QHBoxLayout;
  listRow->addWidget(EngineList, 1);
  listRow->addLayout(listButtons);

  auto *form = new QFormLayout;
  form->addRow(LimitBox);
  auto *strengthRow = new QHBoxLayout;
  strengthRow->addWidget(StrengthEdit);
  strengthRow->addWidget(LevelText, 1);
  form->addRow(StrengthLabel, strengthRow);
  StrengthLabel->setBuddy(StrengthEdit);
  form->addRow(tr("&Threads:"), ThreadsEdit);
  form->addRow(tr("&Hash:"), HashEdit);

  auto *buttons = new QDialogButtonBox(this);
  OKBtn = Named(buttons->addButton(QDialogButtonBox::Ok), "OKBtn");
  CancelBtn = Named(buttons->addButton(QDialogButtonBox::Cancel), "CancelBtn");

  auto *layout = new QVBoxLayout(this);
  layout->addLayout(listRow, 1);
  layout->addWidget(StatusLabel);
  layout->addLayout(form);
  layout->addWidget(buttons);

  connect(OKBtn, &QPushButton::clicked, this, &EngineDlg::OKBtnClick);
  connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
  connect(AddBtn, &QPushButton::clicked, this, &EngineDlg::AddBtnClick);
  connect(RemoveBtn, &QPushButton::clicked, this, &EngineDlg::RemoveBtnClick);
  connect(EngineList, &QListWidget::currentRowChanged, this, &EngineDlg::SelectionChanged);
  // The toggle reaches three slots. StrengthEdited acts only while the built-in engine is shown,
  // and SettingsEdited only while another engine is shown.
  connect(LimitBox, &QCheckBox::toggled, StrengthEdit, &QSpinBox::setEnabled);
  connect(LimitBox, &QCheckBox::toggled, this, &EngineDlg::StrengthEdited);
  connect(StrengthEdit, &QSpinBox::valueChanged, this, &EngineDlg::StrengthEdited);
  connect(LimitBox, &QCheckBox::toggled, this, &EngineDlg::SettingsEdited);
  connect(StrengthEdit, &QSpinBox::valueChanged, this, &EngineDlg::SettingsEdited);
  connect(ThreadsEdit, &QSpinBox::valueChanged, this, &EngineDlg::SettingsEdited);
  connect(HashEdit, &QSpinBox::valueChanged, this, &EngineDlg::SettingsEdited);

  // The dialog owns the probe, so the probe ends with the dialog.
  m_probe = new EngineProbe(this);
  connect(m_probe, &EngineProbe::found, this, &EngineDlg::Found);
  connect(m_probe, &EngineProbe::rejected, this, &EngineDlg::Rejected);
  connect(m_probe, &EngineProbe::finished, this, &EngineDlg::ShowStatus);
  m_candidates = EngineProbe::InstalledCandidates(folders);
  QList<EngineEntry> probes = m_candidates;
  // Added engines are marked "asking" and probed together with the candidates. Found or Rejected
  // replaces the mark.
  for (const EngineEntry &entry : m_edit.added) {
    m_trouble.insert(entry.name, tr("asking"));
    probes << entry;
  }
  // The list is filled before the probe starts, so the built-in and added engines show at once.
  RefreshRows();
  m_probe->start(probes);
  ShowStatus();
  resize(460, 400);
}

EngineEntry EngineDlg::chosenEntry() const {
  // Found engines are searched first, then the added engines of the confirmed choice. An empty
  // entry results when the built-in engine is chosen or no entry has the chosen name.
  for (const FoundEngine &engine : m_engines)
    if (engine.entry.name == m_choice.chosen) return engine.entry;
  for (const EngineEntry &entry : m_choice.added)
    if (entry.name == m_choice.chosen) return entry;
  return {};
}

void EngineDlg::Found(const FoundEngine &engine) {
  // The engine answered, so its row loses any "asking" or "no answer" mark.
  m_trouble.remove(engine.entry.name);
  // Added engines are probed once more after a removal and a new add of the same name.
  for (const FoundEngine &known : m_engines)
    if (known.entry.name == engine.entry.name) return;
  // Only an engine the probe found gets a place in m_engines, which decides whether a candidate is
  // listed.
  m_engines << engine;
  RefreshRows();
}

void EngineDlg::Rejected(const EngineEntry &entry, const QString &message) {
  // A program that merely shares a known name is not listed, but the person
  // is told why an engine they may have installed is missing.
  m_failures << message;
  // A candidate that fails simply stays out of the list. Only an engine the person added keeps a
  // row, marked "no answer".
  if (entry.userAdded) {
    m_trouble.insert(entry.name, tr("no answer"));
    RefreshRows();
  }
  ShowStatus();
}

void EngineDlg::ShowStatus() {
  // The latest few: the label stays a few lines high.
  QStringList lines = m_failures.mid(std::max<qsizetype>(0, m_failures.size() - 6));
  // The "looking" line stays until the probe's finished signal calls this again.
  if (m_probe->isRunning()) lines.prepend(tr("looking for engines\u2026"));
  StatusLabel->setText(lines.join(QLatin1Char('\n')));
}

// A row is found by the name kept in its UserRole data, not by its caption. The built-in row holds
// an empty name.
int EngineDlg::RowOf(const QString &name) const {
  for (int row = 0; row < EngineList->count(); ++row)
    if (EngineList->item(row)->data(Qt::UserRole).toString() == name) return row;
  return -1;
}

void EngineDlg::RefreshRows() {
  // Row 0 is always the built-in engine, with an empty name.
  QStringList names{QString()};
  QStringList captions{BuiltInEngineName()};
  // A candidate is listed in candidate order only once the probe found it, under the name the
  // engine itself reports when it gave one.
  for (const EngineEntry &candidate : m_candidates)
    for (const FoundEngine &engine : m_engines)
      if (engine.entry.name == candidate.name && !engine.entry.userAdded) {
        names << candidate.name;
        captions << (engine.idName.isEmpty() ? candidate.name : engine.idName);
      }
  // Added engines are always listed, with their mark while they have one, for example "My engine
  // (asking)".
  for (const EngineEntry &entry : m_edit.added) {
    names << entry.name;
    captions << (m_trouble.contains(entry.name) ? tr("%1 (%2)").arg(entry.name, m_trouble.value(entry.name))
                                                : entry.name);
  }
  // The signals are blocked so that clearing and reselecting do not reach SelectionChanged.
  // Otherwise falling back to row 0 would overwrite m_edit.chosen, and an engine whose probe
  // answers later would lose its selection.
  const QSignalBlocker blocker(EngineList);
  EngineList->clear();
  for (qsizetype i = 0; i < names.size(); ++i) {
    auto *item = new QListWidgetItem(captions[i], EngineList);
    item->setData(Qt::UserRole, names[i]);
  }
  const int row = RowOf(m_edit.chosen);
  // A chosen engine not yet listed shows the built-in row instead, without changing m_edit.chosen.
  // ShowRow is called directly because the signal is blocked.
  EngineList->setCurrentRow(row < 0 ? 0 : row);
  ShowRow(EngineList->currentRow());
}

void EngineDlg::SelectionChanged() {
  const int row = EngineList->currentRow();
  if (row < 0) return;
  m_edit.chosen = EngineList->item(row)->data(Qt::UserRole).toString();
  ShowRow(row);
}

void EngineDlg::ShowRow(int row) {
  // What is shown here is the row's, not the person's edit.
  const QScopedValueRollback<bool> showing(m_showing, true);
  const QString name = row < 0 ? QString() : EngineList->item(row)->data(Qt::UserRole).toString();
  const FoundEngine *found = nullptr;
  for (const FoundEngine &engine : m_engines)
    if (!name.isEmpty() && engine.entry.name == name) found = &engine;
  bool userAdded = false;
  for (const EngineEntry &entry : m_edit.added) userAdded = userAdded || entry.name == name;
  // Only engines the person added can be removed.
  RemoveBtn->setEnabled(userAdded);

  if (name.isEmpty()) {
    // The built-in engine: its level, whichever engine was shown before.
    const int level = m_edit.builtInLevel;
    const bool limit = m_edit.builtInLimit;
    StrengthLabel->setText(tr("Le&vel:"));
    StrengthEdit->setRange(quillon::levels::Weakest, quillon::levels::Strongest);
    LimitBox->setEnabled(true);
    LimitBox->setChecked(limit);
    // With the limit off, the field shows full strength, not the level kept aside.
    StrengthEdit->setValue(limit ? level : quillon::levels::Strongest);
    StrengthEdit->setEnabled(limit);
    LevelText->setVisible(true);
    // Called directly to fill LevelText. While m_showing is set it stores nothing.
    StrengthEdited();
    // The built-in engine offers no thread or hash setting here.
    ShowSpin(ThreadsEdit, nullptr, 0);
    ShowSpin(HashEdit, nullptr, 0);
    return;
  }
  LevelText->setVisible(false);
  const QList<uci::Option> options = found ? found->options : QList<uci::Option>{};
  // StrengthOf decides whether the engine is limited by Elo, by skill level or not at all. The
  // matching option supplies the range.
  const uci::StrengthKind strength = uci::StrengthOf(options);
  const uci::Option *range = strength == uci::StrengthKind::Elo ? uci::FindOption(options, QStringLiteral("UCI_Elo"))
                             : strength == uci::StrengthKind::SkillLevel
                                 ? uci::FindOption(options, QStringLiteral("Skill Level"))
                                 : nullptr;
  StrengthLabel->setText(strength == uci::StrengthKind::SkillLevel ? tr("Skill level:") : tr("Elo:"));
  LimitBox->setEnabled(range != nullptr);
  LimitBox->setChecked(range != nullptr && m_edit.settings.limitStrength);
  ShowSpin(StrengthEdit, range, m_edit.settings.strength);
  StrengthEdit->setEnabled(range != nullptr && LimitBox->isChecked());
  const auto spin = [&](const char *option) {
    const uci::Option *offered = uci::FindOption(options, QString::fromLatin1(option));
    // Only an option of type "spin" counts. An option of another type is treated as not offered.
    return offered && offered->type == QLatin1String("spin") ? offered : nullptr;
  };
  ShowSpin(ThreadsEdit, spin("Threads"), m_edit.settings.threads);
  ShowSpin(HashEdit, spin("Hash"), m_edit.settings.hashMb);
}

bool EngineDlg::BuiltInShown() const {
  const int row = EngineList->currentRow();
  return row >= 0 && EngineList->item(row)->data(Qt::UserRole).toString().isEmpty();
}

void EngineDlg::StrengthEdited() {
  if (!BuiltInShown()) return;
  const bool limit = LimitBox->isChecked();
  if (!m_showing) {
    // A level typed is kept while the box is off, and comes back with it.
    if (limit && m_edit.builtInLimit) m_edit.builtInLevel = StrengthEdit->value();
    m_edit.builtInLimit = limit;
  }
  // Unlimited, the engine plays at full strength: the greyed field shows the
  // level that applies, not the one put aside.
  const int level = limit ? m_edit.builtInLevel : quillon::levels::Strongest;
  if (StrengthEdit->value() != level) {
    // Blocked so that this correction does not re-enter StrengthEdited or reach SettingsEdited.
    const QSignalBlocker quiet(StrengthEdit);
    StrengthEdit->setValue(level);
  }
  LevelText->setText(tr("%1 \u2014 %2").arg(level).arg(QString::fromLatin1(quillon::levels::Description(level))));
}

void EngineDlg::SettingsEdited() {
  // The built-in engine's level is kept by StrengthEdited, so only another engine's fields are
  // stored here.
  if (m_showing || BuiltInShown() || EngineList->currentRow() < 0) return;
  // Kept as typed, so that a look at another row, or the list filled in by a
  // probe that answers late, shows them again rather than the old ones.
  if (LimitBox->isEnabled()) {
    m_edit.settings.limitStrength = LimitBox->isChecked();
    m_edit.settings.strength = StrengthEdit->value();
  }
  if (ThreadsEdit->isEnabled()) m_edit.settings.threads = ThreadsEdit->value();
  if (HashEdit->isEnabled()) m_edit.settings.hashMb = HashEdit->value();
}

void EngineDlg::addEngine(const EngineEntry &given) {
  EngineEntry entry = given;
  entry.userAdded = true;
  // Names tell the engines apart in the list and in the settings file.
  const QString base = entry.name;
  const auto taken = [this](const QString &name) {
    // A name is taken by any listed row, by the built-in engine, or by any candidate, even one the
    // probe has not found.
    if (RowOf(name) >= 0 || name == BuiltInEngineName()) return true;
    for (const EngineEntry &candidate : m_candidates)
      if (candidate.name == name) return true;
    return false;
  };
  // For example, a taken "Engine" becomes "Engine (2)", then "Engine (3)" if that is taken too.
  for (int n = 2; taken(entry.name); ++n) entry.name = QStringLiteral("%1 (%2)").arg(base).arg(n);
  m_edit.added << entry;
  m_edit.chosen = entry.name;
  m_trouble.insert(entry.name, tr("asking"));
  RefreshRows();
  // Only the new entry is probed. Its answer arrives through Found or Rejected like the rest.
  m_probe->start({entry});
  ShowStatus();
}

void EngineDlg::AddBtnClick() {
  AddEngineDlg dialog(this);
  if (dialog.exec() == QDialog::Accepted) addEngine(dialog.entry());
}

void EngineDlg::RemoveBtnClick() {
  const int row = EngineList->currentRow();
  if (row < 0) return;
  const QString name = EngineList->item(row)->data(Qt::UserRole).toString();
  // The name is also dropped from the found engines, so the same name added again is accepted by
  // Found once more.
  m_edit.added.removeIf([&](const EngineEntry &entry) { return entry.name == name; });
  m_engines.removeIf([&](const FoundEngine &engine) { return engine.entry.userAdded && engine.entry.name == name; });
  m_trouble.remove(name);
  // Removing the chosen engine leaves the built-in engine chosen.
  if (m_edit.chosen == name) m_edit.chosen.clear();
  RefreshRows();
}

void EngineDlg::OKBtnClick() {
  // With the built-in engine chosen the settings stay at their defaults. Its level travels in
  // m_edit's builtInLevel and builtInLimit.
  EngineSettings settings;
  if (!m_edit.chosen.isEmpty()) {
    settings.limitStrength = LimitBox->isEnabled() && LimitBox->isChecked();
    // The strength is read whenever the engine offers a range, even with the box off.
    settings.strength = StrengthEdit->isEnabled() || LimitBox->isEnabled() ? StrengthEdit->value() : 0;
    settings.threads = ThreadsEdit->isEnabled() ? ThreadsEdit->value() : 0;
    settings.hashMb = HashEdit->isEnabled() ? HashEdit->value() : 0;
  }
  m_edit.settings = settings;
  // This is the only place where the dialog's result changes.
  m_choice = m_edit;
  accept();
}

}  // namespace engines
