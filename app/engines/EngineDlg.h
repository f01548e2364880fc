#pragma once

// The "Engine..." dialog: which engine plays and analyses, and with what
// strength and resources (for the built-in engine a level from 1 to 10,
// kept apart from a program's settings). The built-in engine comes first; the engines found
// on the machine appear as they answer their probe; the user adds and removes
// engines of their own. It edits a copy of the choice and hands it back on OK.

#include <QDialog>
#include <QHash>
#include <QList>

#include "engines/EngineList.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;

namespace engines {

// The name, command line and working folder of an engine the user adds.
class AddEngineDlg : public QDialog {
  Q_OBJECT
 public:
  explicit AddEngineDlg(QWidget *parent = nullptr);
  EngineEntry entry() const;

 private:
  void BrowseProgram();
  void BrowseFolder();
  void Check();

  QLineEdit *m_name = nullptr;
  QLineEdit *m_command = nullptr;
  QLineEdit *m_folder = nullptr;
  QPushButton *m_ok = nullptr;
};

class EngineDlg : public QDialog {
  Q_OBJECT
 public:
  // Probes the known engines in `folders` and the user's added engines.
  explicit EngineDlg(const EngineChoice &choice, QWidget *parent = nullptr,
                     const QStringList &folders = EngineSearchFolders());

  // The choice as the dialog leaves it (the input's until OK).
  EngineChoice choice() const { return m_choice; }
  // The engines that answered so far, in the list's order after the built-in one.
  QList<FoundEngine> engines() const { return m_engines; }
  // The chosen engine's entry; empty name for the built-in engine.
  EngineEntry chosenEntry() const;
  // True once every probe has answered or given up.
  bool probed() const { return !m_probe->isRunning(); }

  // Adds an engine as the Add button does after its dialog, and probes it.
  void addEngine(const EngineEntry &entry);

 private:
  void Found(const FoundEngine &engine);
  void Rejected(const EngineEntry &entry, const QString &message);
  void AddBtnClick();
  void RemoveBtnClick();
  void SelectionChanged();
  void OKBtnClick();
  void ShowRow(int row);
  // The built-in engine's row is the current one: its limit and level are
  // what the check box and the spin box show.
  bool BuiltInShown() const;
  void StrengthEdited();
  // A UCI engine's row is the current one: its settings are what the fields show.
  void SettingsEdited();
  void RefreshRows();
  // While probes run, "looking for engines…"; then why those that failed did.
  void ShowStatus();
  int RowOf(const QString &name) const;

  EngineChoice m_choice;
  EngineChoice m_edit;
  QList<FoundEngine> m_engines;
  QList<EngineEntry> m_candidates;    // the known engines installed, in the table's order
  QHash<QString, QString> m_trouble;  // why an engine, by name, is not (yet) usable
  QStringList m_failures;             // the messages of the probes that failed, in order
  EngineProbe *m_probe = nullptr;
  bool m_showing = false;  // while ShowRow fills the fields in

  QListWidget *EngineList = nullptr;
  QLabel *StatusLabel = nullptr;
  QPushButton *AddBtn = nullptr;
  QPushButton *RemoveBtn = nullptr;
  QCheckBox *LimitBox = nullptr;
  QLabel *StrengthLabel = nullptr;
  QSpinBox *StrengthEdit = nullptr;
  QLabel *LevelText = nullptr;  // the built-in engine's level in words
  QSpinBox *ThreadsEdit = nullptr;
  QSpinBox *HashEdit = nullptr;
  QPushButton *OKBtn = nullptr;
  QPushButton *CancelBtn = nullptr;
};

// The caption of the built-in engine in the list.
QString BuiltInEngineName();

}  // namespace engines
