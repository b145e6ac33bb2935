#pragma once

#include <QMainWindow>
#include <array>
#include <functional>

#include "app/app_dir.h"
#include "app/definition_lists.h"
#include "app/main_settings.h"
#include "core/clock.h"
#include "core/dialogs.h"
#include "core/shell.h"
#include "gui/output_choosers.h"
#include "gui/qt_event_pump.h"
#include "harvest/curl_http_fetcher.h"
#include "history/history_store.h"
#include "history/watch_list.h"
#include "update/update_check.h"
#include "update/update_list.h"
#include "view/version_text.h"

class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMimeData;
class QPushButton;
class QRadioButton;
class QTimer;
class QVBoxLayout;

namespace threadminder {

// Form_main: holds every run setting in its controls, runs and cancels harvests on its own
// thread through the event pump, and opens the other windows.
class FormMain final : public QMainWindow {
  Q_OBJECT

 public:
  FormMain(AppPaths paths, Dialogs& dialogs, Shell& shell, OutputChoosers& choosers,
           QWidget* parent = nullptr);
  ~FormMain() override;

  // The load step: welcome on the first start, caption, every [main] key into its control, the
  // definition lists, the history, the smallest size, the network label.
  void LoadSettings();
  // The unload step: the history, then every [main] key. Runs once, when the window closes.
  void SaveSettings();

  // The controls as the run's form; the selected list entries included.
  MainSettings ReadForm() const;
  // Settings into the controls, the way they are restored at load (lists excepted).
  void ShowFields(const MainSettings& settings);
  // Selects list entries by index (out of range: left as they are).
  void SelectDefinitions(int board_index, int output_index);

  void SetRunMode(bool running);
  void SyncToField();
  bool IsRunning() const { return running_; }

  void Command_Run_Click();
  void Command_Cancel_Click();
  void Command_Exit_Click();
  void Command_Record_Click();
  void Command_Network_Click();
  void Command_View_Click();
  void Command_OutFile_Click();
  void Command_OpenUrl_Click();
  void Command_OpenBBS_Click();
  void Command_bbs_status_Click();
  void Command_out_html_Click();
  void manu_check_bbs_Click() { CheckUpdates(UpdateKinds::Boards); }
  void menu_check_out_Click() { CheckUpdates(UpdateKinds::Outputs); }
  void menu_check_multi_Click() { CheckUpdates(UpdateKinds::Both); }
  // The update check: version file, the download window, downloads, the lists filled again.
  void CheckUpdates(UpdateKinds kinds);
  void menu_help_version_Click();
  void menu_help_website_Click();
  // A drop on the window or a URL field (the text or the first address it carries).
  void AcceptDrop(const QMimeData& data);
  // A drop on Text_out: the first file it carries.
  void AcceptFileDrop(const QMimeData& data);
  void UpdateNetworkLabel();

  HistoryStore& History() { return history_; }
  WatchList& Watch() { return watch_; }
  const DefinitionList<BoardListEntry>& Boards() const { return boards_; }
  const DefinitionList<OutputListEntry>& Outputs() const { return outputs_; }
  const AppPaths& Paths() const { return paths_; }
  Dialogs& DialogsSeam() { return dialogs_; }
  Shell& ShellSeam() { return shell_; }
  const Clock& ClockSeam() const { return clock_; }

  // Copies a history entry into the controls the way settings are restored, with the board and
  // output type selected when their files are still listed.
  void SetHistoryEntry(const HistoryEntry& entry);

  // The timer's work: every followed topic continued to its newest message while the window is
  // idle, quietly, with a summary in the status line.
  void RefreshFollowedNow();
  bool FollowTimerActive() const;
  int FollowInterval() const { return follow_minutes_; }

  // Shows the history window over History(), modally (tests replace it).
  std::function<void()> open_history;
  // The computer facts of the version box (a fake in tests).
  std::function<SystemFacts()> system_facts = [] { return ReadSystemFacts(); };
  // The update directory (the support site's, or a test's own).
  std::u16string update_dir = UpdateDirectoryUrl();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Run mode for the length of a scope (a run, an update check, a refresh): the form read from
  // the controls into run_form_ and, when asked, shown again at every pump; idle again however
  // the scope ends, an exception included.
  class RunModeScope {
   public:
    RunModeScope(FormMain& window, bool show_run_fields);
    ~RunModeScope();
    RunModeScope(const RunModeScope&) = delete;
    RunModeScope& operator=(const RunModeScope&) = delete;

   private:
    FormMain& window_;
    bool show_run_fields_;
  };

  void BuildUrlFrame(QWidget* parent, QVBoxLayout* layout);
  void BuildDefinitionFrames(QWidget* parent, QVBoxLayout* layout);
  void BuildOutFileFrame(QWidget* parent, QVBoxLayout* layout);
  void BuildErrorAndNetworkFrames(QWidget* parent, QVBoxLayout* layout);
  void BuildHiddenNetworkFrames(QWidget* parent);
  void BuildBottomRow(QWidget* parent, QVBoxLayout* layout);
  void BuildMenus();
  void FillDefinitionCombos();
  std::u16string WatchPath() const;
  std::u16string WatchIniPath() const;
  void RestartFollowTimer();
  void ShowRunFields();
  void ShowResult();

  AppPaths paths_;
  Dialogs& dialogs_;
  Shell& shell_;
  OutputChoosers& choosers_;
  SystemClock clock_;
  QtEventPump pump_;
  CurlHttpFetcher fetcher_;
  HistoryStore history_;
  WatchList watch_;  // followed topics, watch.dat
  UpdateList update_list_;
  QTimer* follow_timer_;
  int follow_minutes_ = WatchList::kDefaultInterval;
  DefinitionList<BoardListEntry> boards_;
  DefinitionList<OutputListEntry> outputs_;
  MainSettings run_form_;  // the form while a run works on it
  bool running_ = false;
  bool close_after_run_ = false;
  bool saved_ = false;

  QLineEdit* text_url1_;
  QLineEdit* text_from_;
  QLineEdit* text_to_;
  QLineEdit* text_url2_;
  QCheckBox* check_max_msg_;
  QComboBox* combo_bbs_;
  QComboBox* combo_out_;
  QLineEdit* text_out_;
  QCheckBox* check_topic_to_filename_;
  QCheckBox* check_devide_;
  QButtonGroup* option_devidekind_;
  QLineEdit* text_devidecnt_;
  QComboBox* combo_devidedatekind_;
  QLineEdit* text_devidefilesize_;
  QCheckBox* check_create_title_index_;
  QCheckBox* check_nooutblank_;
  QButtonGroup* option_error_;
  QCheckBox* check_error_log_;
  QLabel* label_network_;
  QButtonGroup* option_proxy_;
  QLineEdit* text_proxy_address_;
  QLineEdit* text_proxy_port_;
  QLineEdit* text_timeout_;
  QLineEdit* text_retry_;
  QCheckBox* check_read_;
  QPushButton* command_run_;
  QPushButton* command_cancel_;
  QLabel* label_status_;
};

// Sets the enabled state of every control of `window` whose class is `kind`, or of every
// control (the menus included) for "AllControl". Separate windows are left alone.
void EnableControls(QWidget* window, const QString& kind, bool enabled);

}  // namespace threadminder
