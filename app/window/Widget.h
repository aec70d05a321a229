// Duskforge's window: the user picks a serial port (with its start and update rates), a network
// printer (found by a background search, reached over UDP) or a USB printer, and a program
// file, and starts the update; the worker runs it and the window shows its latest message with
// a time stamp, and the progress of the transfer with its rate and the time left.
#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

#include "JobDiagnosis.h"
#include "NetPrinterDiscoverThread.h"
#include "TransferMeter.h"
#include "WorkController.h"
#include "WorkRecords.h"

namespace Ui {
class Widget;
}

class Widget : public QWidget {
  Q_OBJECT

 public:
  // `settingsFile` empty: the file DefaultDuskforgeSettingsFile() names. Tests give their own.
  explicit Widget(QWidget* parent = nullptr, const QString& settingsFile = QString());
  ~Widget() override;

  // Asks for the program file to update with; returns the chosen path, or empty when the user
  // cancelled. The file-open dialog unless replaced (tests replace it).
  using ProgramChooser = std::function<QString(QWidget* parent)>;
  void setProgramChooser(ProgramChooser chooser) { chooseProgram_ = std::move(chooser); }

  // Asks whether to stop a running update and close; true closes. A question box unless
  // replaced (tests replace it).
  using CloseConfirmer = std::function<bool(QWidget* parent)>;
  void setCloseConfirmer(CloseConfirmer confirmer) { confirmClose_ = std::move(confirmer); }

  const QString& settingsFile() const { return settingsFile_; }
  // The program file as stored in the settings (the field may show it resolved).
  const QString& storedProgramPath() const { return storedProgram_; }
  // Whether an update runs (started and not finished).
  bool jobRunning() const { return jobRunning_; }
  // The background search and the worker, for callers that wait on them.
  NetPrinterDiscoverThread* discoveryThread() { return &discovery_; }
  WorkController* workController() { return &controller_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private slots:
  void enumComPort();
  void enumUsbPort();
  void on_btnSearchNetPrinter_clicked();
  void stopDiscovery();
  void onNetDiscoverThreadFinished();
  void netPrinterDiscovered(QString local_ip, QString discovered_mac, QString discovered_ip,
                            QString discovered_name);
  void loadConfig();
  void saveConfig();
  void onMessage(QString msg);
  void disableUI();
  void enableUI();
  KTIOPortConfiguration getPortPara();
  KTProtoParameters getProtoPara();
  void onCommunicationOperateFinished();
  void on_btnSelectProgram_clicked();
  void on_btnUpdateProgram_clicked();

  // Moves the progress bar and the rate line; shows them at the first point of a transfer.
  void onTransferProgress(quint64 done, quint64 total);
  void onTransferDone(quint64 total);
  // Asks the worker to stop the running job.
  void on_btnCancel_clicked();
  // The program field was changed by the user (or a caller): that text is the stored form.
  void onProgramFieldChanged(const QString& text);
  // Gives every field the width its whole content needs.
  void fitFieldsToContents();

 private:
  void hideTransferProgress();
  // The message line's look: "succeeded", "failed" or "" (a job runs, or none ran yet).
  void showOutcome(const QString& outcome);
  // A request goes out again: the rate line says what the window waits for.
  void onAttempt(const QString& request, int attempt, int attempts);
  // Stores `stored` and shows it in the program field, resolved when it climbs out of the
  // program's folder.
  void setStoredProgram(const QString& stored);

  std::unique_ptr<Ui::Widget> ui;
  const QString settingsFile_;
  ProgramChooser chooseProgram_;
  CloseConfirmer confirmClose_;
  QString storedProgram_;
  bool jobRunning_ = false;
  JobOutcome outcome_ = JobOutcome::Failed;
  // What the running update reported, to tell a failure the worker gave no text for.
  std::unique_ptr<JobTrace> trace_;
  // The port of the running update (its kind decides what "open" means).
  KTIOPortConfiguration jobPort_;
  // The worker's next message says that the port opened.
  bool portOpenedPending_ = false;
  TransferMeter meter_;
  QElapsedTimer clock_;
  // The search and the worker both signal this window, so they are declared after the form
  // and go before it: nothing can reach a slot once the form is gone.
  NetPrinterDiscoverThread discovery_;
  WorkController controller_;
};
