#include "Widget.h"

#include <QAbstractItemModel>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QScreen>
#include <QSettings>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QTime>

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "JobTraceFeed.h"
#include "PortList.h"
#include "PrintableText.h"
#include "SettingsLocation.h"
#include "StoredPath.h"
#include "ui_Widget.h"
#include "zorvane/zorvane.h"

namespace {

const QString kComChecked = QStringLiteral("/Port/Com/isChecked");
const QString kNetChecked = QStringLiteral("/Port/Net/isChecked");
const QString kUsbChecked = QStringLiteral("/Port/Usb/isChecked");
const QString kStartBaudrate = QStringLiteral("/Port/Com/StartBaudrate");
const QString kUpdateBaudrate = QStringLiteral("/Port/Com/UpdateBaudrate");
const QString kProgramFileName = QStringLiteral("/Program/FileName");

constexpr int32_t kListBufferSize = 4096;

// Copies `text` into a fixed-size field of the port record, cut to fit and always terminated.
void SetField(char (&field)[KTIOPortConfiguration::kTextSize], const QByteArray& text) {
  std::snprintf(field, sizeof field, "%s", text.constData());
}

// Fills `combo` with the names of one of the library's port lists.
void FillFromList(QComboBox* combo, int32_t (*enumerate)(char*, int32_t, int32_t*)) {
  combo->clear();
  // One byte more than the list is given, so that the last name is terminated whatever the
  // library wrote.
  std::vector<char> buffer(kListBufferSize + 1, '\0');
  const int32_t count = enumerate(buffer.data(), kListBufferSize, nullptr);
  for (const QByteArray& name : PortListNames(buffer.data(), buffer.size(), count))
    combo->addItem(QString::fromUtf8(name));
}

bool ConfirmCloseWithQuestion(QWidget* parent) {
  return QMessageBox::question(parent, QStringLiteral("Duskforge"),
                               QStringLiteral("An update is running. Stop it and close?\n"
                                              "A printer whose update was stopped may not start "
                                              "until it is updated again."),
                               QMessageBox::Yes | QMessageBox::No,
                               QMessageBox::No) == QMessageBox::Yes;
}

// The item data role of a search row that holds the printer's name (the address is the
// row's user data).
constexpr int kNameRole = Qt::UserRole + 1;

// The program field shows a stored path that climbs out of the program's folder resolved, so
// the user sees which file it is; a path inside the folder is shown as stored.
QString ShownProgramPath(const QString& stored) {
  if (!stored.startsWith(QLatin1String("../")) && !stored.startsWith(QLatin1String("..\\"))) {
    return stored;
  }
  const QString resolved = ResolveStoredPath(stored, QCoreApplication::applicationFilePath());
  return resolved.isEmpty() ? stored : resolved;
}

// The widest a field is made to show its content: fields wider than this scroll instead.
int WidestField() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? std::max(screen->availableGeometry().width() * 2 / 3, 200) : 1280;
}

// The width `edit` needs to show `text` whole: the text, the line edit's own margins and frame.
int LineEditWidthFor(const QLineEdit* edit, const QString& text) {
  QStyleOptionFrame option;
  option.initFrom(edit);
  option.lineWidth = edit->hasFrame()
                         ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit)
                         : 0;
  const QMargins text_margins = edit->textMargins();
  const QMargins contents = edit->contentsMargins();
  // 2 pixels each side inside the frame, as QLineEdit keeps, and one for the cursor.
  const int width = edit->fontMetrics().horizontalAdvance(text) + 2 * 2 + 1 + text_margins.left() +
                    text_margins.right() + contents.left() + contents.right();
  return edit->style()
      ->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(width, edit->fontMetrics().height()),
                         edit)
      .width();
}

// The width `combo` needs to show `text` whole in its field, beside its arrow and frame.
int ComboBoxWidthFor(const QComboBox* combo, const QString& text) {
  QStyleOptionComboBox option;
  option.initFrom(combo);
  option.editable = combo->isEditable();
  option.frame = combo->hasFrame();
  // Measured on a wide box: what the field leaves for the arrow and frame does not depend on
  // the width.
  option.rect = QRect(0, 0, 1000, std::max(combo->height(), combo->minimumHeight()));
  const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                     QStyle::SC_ComboBoxEditField, combo);
  const int around = option.rect.width() - field.width();
  // An editable box shows its text in a frameless line edit, which keeps 2 pixels each side
  // and one for the cursor; a plain box draws the text with a little room each side too.
  return around + combo->fontMetrics().horizontalAdvance(text) + 2 * 2 + 1;
}

QString ChooseProgramWithDialog(QWidget* parent) {
  return QFileDialog::getOpenFileName(parent, QStringLiteral("Select File"), QString(),
                                      QStringLiteral("Binary File(*.bin);;All File(*.*)"));
}

}  // namespace

Widget::Widget(QWidget* parent, const QString& settingsFile)
    : QWidget(parent),
      ui(new Ui::Widget),
      settingsFile_(settingsFile.isEmpty() ? DefaultDuskforgeSettingsFile() : settingsFile),
      chooseProgram_(&ChooseProgramWithDialog),
      confirmClose_(&ConfirmCloseWithQuestion) {
  ui->setupUi(this);
  setWindowTitle(QStringLiteral("Duskforge-1.0.0.20210721_en_US"));

  // List views as pop-ups take the style sheet, which keeps entries easy to hit.
  for (QComboBox* combo : {ui->cbxComPort, ui->cbxComStartBaudrate, ui->cbxComUpdateBaudrate,
                           ui->cbxNetAddress, ui->cbxUsbPort}) {
    combo->setView(new QListView(combo));
    combo->setStyleSheet(QStringLiteral("QAbstractItemView::item { min-height: 30px; } "));
  }

  ui->cbxComStartBaudrate->addItems({"1200", "2400", "4800", "9600", "19200", "38400", "57600",
                                     "115200", "230400", "256000", "500000", "750000", "1125000",
                                     "1500000"});
  ui->cbxComStartBaudrate->setCurrentIndex(3);
  ui->cbxComUpdateBaudrate->addItems(
      {"115200", "230400", "256000", "500000", "750000", "1125000", "1500000"});
  ui->cbxComUpdateBaudrate->setCurrentIndex(0);
  ui->rbUsb->setChecked(true);
  hideTransferProgress();
  ui->btnCancel->hide();

  ui->cbxComPort->installEventFilter(this);
  ui->cbxUsbPort->installEventFilter(this);

  connect(&discovery_, &NetPrinterDiscoverThread::netPrinterDiscovered, this,
          &Widget::netPrinterDiscovered);
  connect(&discovery_, &QThread::finished, this, &Widget::onNetDiscoverThreadFinished);
  WorkObject* worker = controller_.worker();
  // The trace hears every step from the worker's typed signals, so that a failure the worker
  // gives no text for can be told when the job ends.
  FeedJobTrace(worker, this, [this] { return trace_.get(); });
  connect(worker, &WorkObject::onJobOutcome, this,
          [this](JobOutcome outcome) { outcome_ = outcome; });
  // The message that follows says the port opened.
  connect(worker, &WorkObject::onPortOpened, this, [this] { portOpenedPending_ = true; });
  connect(worker, &WorkObject::onMessage, this, &Widget::onMessage);
  connect(worker, &WorkObject::onUpdateProgramFinished, this,
          &Widget::onCommunicationOperateFinished);
  connect(worker, &WorkObject::onTransferProgress, this, &Widget::onTransferProgress);
  connect(worker, &WorkObject::onTransferDone, this, &Widget::onTransferDone);
  connect(worker, &WorkObject::onAttempt, this, &Widget::onAttempt);
  connect(ui->lineEditProgram, &QLineEdit::textChanged, this, &Widget::onProgramFieldChanged);
  connect(ui->lineEditNetPort, &QLineEdit::textChanged, this, &Widget::fitFieldsToContents);
  connect(ui->cbxNetAddress, &QComboBox::editTextChanged, this, &Widget::fitFieldsToContents);
  // Entries come and go with every listing and search.
  for (QComboBox* combo : {ui->cbxComPort, ui->cbxNetAddress, ui->cbxUsbPort}) {
    QAbstractItemModel* model = combo->model();
    connect(model, &QAbstractItemModel::rowsInserted, this, &Widget::fitFieldsToContents);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &Widget::fitFieldsToContents);
    connect(model, &QAbstractItemModel::modelReset, this, &Widget::fitFieldsToContents);
  }

  enumComPort();
  enumUsbPort();
  ui->btnSearchNetPrinter->click();
  loadConfig();
  fitFieldsToContents();
}

Widget::~Widget() = default;

bool Widget::eventFilter(QObject* watched, QEvent* event) {
  // The pop-up shows the ports present when it opens.
  if (event->type() == QEvent::MouseButtonPress) {
    if (watched == ui->cbxComPort) {
      enumComPort();
    } else if (watched == ui->cbxUsbPort) {
      enumUsbPort();
    }
  }
  return QWidget::eventFilter(watched, event);
}

void Widget::closeEvent(QCloseEvent* event) {
  // Stopping an update midway can leave the printer without a working program: ask first.
  if (jobRunning_ && !(confirmClose_ && confirmClose_(this))) {
    event->ignore();
    return;
  }
  if (jobRunning_) controller_.worker()->cancel();
  saveConfig();
  stopDiscovery();
  event->accept();
}

void Widget::enumComPort() {
  FillFromList(ui->cbxComPort, &RB_Port_EnumCom);
}

void Widget::enumUsbPort() {
  FillFromList(ui->cbxUsbPort, &RB_Port_EnumUsb);
}

void Widget::on_btnSearchNetPrinter_clicked() {
  if (discovery_.isRunning()) return;
  ui->cbxNetAddress->clear();
  ui->btnSearchNetPrinter->setEnabled(false);
  discovery_.setStopFlag(0);
  discovery_.start(QThread::currentThread()->priority());
}

void Widget::stopDiscovery() {
  discovery_.setStopFlag(1);
  discovery_.wait();
}

void Widget::onNetDiscoverThreadFinished() {
  ui->btnSearchNetPrinter->setEnabled(true);
}

void Widget::netPrinterDiscovered(QString local_ip, QString discovered_mac, QString discovered_ip,
                                  QString discovered_name) {
  // The texts come from the network: listed with their control characters escaped.
  const QString ip = PrintableText(discovered_ip);
  const QString name = PrintableText(discovered_name);
  if (qgetenv("ZORVANE_DEBUG") == "1") {
    qDebug().noquote() << PrintableText(local_ip) << PrintableText(discovered_mac) << ip << name;
  }
  // One row per printer: its name with its address, or the address alone; the row keeps the
  // address it answered from, so a name can never stand for another printer's address.
  // Some answers carry the address where the name goes: no name then.
  if (ip.trimmed().isEmpty()) return;
  const bool named = !name.trimmed().isEmpty() && name != ip;
  const QString text = named ? QStringLiteral("%1 (%2)").arg(name, ip) : ip;
  QComboBox* list = ui->cbxNetAddress;
  int row = -1;
  for (int i = 0; i < list->count() && row < 0; ++i) {
    if (list->itemData(i).toString() == ip) row = i;
  }
  if (row < 0) {
    list->addItem(text, ip);
    list->setItemData(list->count() - 1, named ? name : QString(), kNameRole);
  } else if (named && list->itemData(row, kNameRole).toString().isEmpty()) {
    // The printer's name came in a later answer: its row shows it from now on.
    const bool current = list->currentIndex() == row && list->currentText() == list->itemText(row);
    list->setItemText(row, text);
    list->setItemData(row, name, kNameRole);
    if (current) list->setEditText(text);
  }
  fitFieldsToContents();
}

void Widget::loadConfig() {
  QSettings settings(settingsFile_, QSettings::IniFormat);
  if (settings.value(kComChecked, false).toBool()) ui->rbCom->setChecked(true);
  if (settings.value(kNetChecked, false).toBool()) ui->rbNet->setChecked(true);
  if (settings.value(kUsbChecked, false).toBool()) ui->rbUsb->setChecked(true);
  ui->cbxComStartBaudrate->setCurrentText(
      settings.value(kStartBaudrate, QStringLiteral("9600")).toString());
  ui->cbxComUpdateBaudrate->setCurrentText(
      settings.value(kUpdateBaudrate, QStringLiteral("115200")).toString());
  setStoredProgram(settings.value(kProgramFileName, QString()).toString());
}

void Widget::saveConfig() {
  // The fallback folder in the user's home may not exist yet.
  QDir().mkpath(QFileInfo(settingsFile_).absolutePath());
  QSettings settings(settingsFile_, QSettings::IniFormat);
  settings.setValue(kComChecked, ui->rbCom->isChecked());
  settings.setValue(kNetChecked, ui->rbNet->isChecked());
  settings.setValue(kUsbChecked, ui->rbUsb->isChecked());
  settings.setValue(kStartBaudrate, ui->cbxComStartBaudrate->currentText());
  settings.setValue(kUpdateBaudrate, ui->cbxComUpdateBaudrate->currentText());
  settings.setValue(kProgramFileName, storedProgram_);
  settings.sync();
  if (settings.status() != QSettings::NoError) {
    qWarning().noquote() << "Duskforge: cannot write the settings file" << settingsFile_;
  }
}

void Widget::onMessage(QString msg) {
  // A UDP port is open without the printer having said anything: the line says so.
  const bool opened = std::exchange(portOpenedPending_, false);
  if (opened && jobPort_.portType == kPortKindUdp) {
    msg += QStringLiteral(" (the printer has not answered yet)");
  }
  ui->labelInfo->setText(QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz")) +
                         QLatin1Char(' ') + msg);
}

void Widget::showOutcome(const QString& outcome) {
  ui->labelInfo->setProperty("outcome", outcome);
  ui->labelInfo->setStyleSheet(
      outcome == QLatin1String("failed")      ? QStringLiteral("QLabel { color: #b00020; }")
      : outcome == QLatin1String("succeeded") ? QStringLiteral("QLabel { color: #1b6e20; }")
                                              : QString());
}

void Widget::onAttempt(const QString& request, int attempt, int attempts) {
  if (attempt <= 1) return;
  // The rate and the time left stand still until the printer answers again.
  meter_.pause(clock_.isValid() ? clock_.elapsed() : 0);
  ui->labelTransferRate->show();
  ui->labelTransferRate->setText(
      QStringLiteral("waiting for the printer (attempt %1 of %2)").arg(attempt).arg(attempts));
  ui->labelTransferRate->setToolTip(request);
}

void Widget::disableUI() {
  ui->groupBoxPort->setEnabled(false);
  ui->groupBoxProgram->setEnabled(false);
}

void Widget::enableUI() {
  ui->groupBoxPort->setEnabled(true);
  ui->groupBoxProgram->setEnabled(true);
}

KTIOPortConfiguration Widget::getPortPara() {
  KTIOPortConfiguration port;  // every field zero
  if (ui->rbCom->isChecked()) {
    const QByteArray name = ui->cbxComPort->currentText().toLocal8Bit();
    port.portType = kPortKindSerial;
    SetField(port.serialPortName, name);
    port.baudrate = ui->cbxComStartBaudrate->currentText().toInt(nullptr, 10);
    port.dataBits = 8;
    port.parity = 0;
    port.stopBits = 0;
    port.flowControl = 0;
    SetField(port.displayName, name);
  } else if (ui->rbNet->isChecked()) {
    // A row of the search opens the address it answered from; anything else is typed in and
    // used as it stands.
    const QString chosen = ui->cbxNetAddress->currentText();
    const int row = ui->cbxNetAddress->findText(chosen);
    const QString listed = row >= 0 ? ui->cbxNetAddress->itemData(row).toString() : QString();
    const QString resolved = listed.isEmpty() ? chosen : listed;
    const QString name =
        row >= 0 ? ui->cbxNetAddress->itemData(row, kNameRole).toString() : QString();
    const QByteArray address = resolved.toLocal8Bit();
    port.portType = kPortKindUdp;
    SetField(port.networkAddress, address);
    port.udpPort = ui->lineEditNetPort->text().toInt(nullptr, 10);
    if (name.isEmpty()) {
      std::snprintf(port.displayName, sizeof port.displayName, "%s:%d", address.constData(),
                    port.udpPort);
    } else {
      std::snprintf(port.displayName, sizeof port.displayName, "%s (%s:%d)",
                    name.toLocal8Bit().constData(), address.constData(), port.udpPort);
    }
  } else if (ui->rbUsb->isChecked()) {
    const QByteArray name = ui->cbxUsbPort->currentText().toLocal8Bit();
    port.portType = kPortKindUsb;
    SetField(port.usbName, name);
    SetField(port.displayName, name);
  }
  return port;
}

KTProtoParameters Widget::getProtoPara() {
  return DefaultProtoParameters(ui->cbxComUpdateBaudrate->currentText().toInt(nullptr, 10));
}

void Widget::onCommunicationOperateFinished() {
  hideTransferProgress();
  ui->btnCancel->hide();
  enableUI();
  jobRunning_ = false;
  // A failed transfer or an unanswered request ends the job without a text of its own: the
  // line would keep showing the last step. Say what happened instead, as duskforge-cli does.
  // Failure and success look different; a failure shows the diagnosis and advice
  // duskforge-cli gives below the worker's last message.
  if (trace_ && outcome_ != JobOutcome::Succeeded) {
    const QStringList lines = trace_->diagnosis();
    if (trace_->failureUntold() && !lines.isEmpty()) {
      onMessage(lines.join(QLatin1Char('\n')));
    } else if (!lines.isEmpty()) {
      ui->labelInfo->setText(ui->labelInfo->text() + QLatin1Char('\n') +
                             lines.join(QLatin1Char('\n')));
    }
  }
  showOutcome(outcome_ == JobOutcome::Succeeded ? QStringLiteral("succeeded")
                                                : QStringLiteral("failed"));
  trace_.reset();
  jobPort_ = KTIOPortConfiguration{};
}

void Widget::on_btnSelectProgram_clicked() {
  const QString chosen = chooseProgram_ ? chooseProgram_(this) : QString();
  if (chosen.isEmpty()) return;
  setStoredProgram(MakePathRelativeToApplication(chosen, QCoreApplication::applicationFilePath()));
}

void Widget::setStoredProgram(const QString& stored) {
  storedProgram_ = stored;
  ui->lineEditProgram->setText(ShownProgramPath(stored));
}

void Widget::onProgramFieldChanged(const QString& text) {
  // Text that differs from what the field shows for the stored path was typed or set anew.
  if (text != ShownProgramPath(storedProgram_)) storedProgram_ = text;
  fitFieldsToContents();
}

void Widget::fitFieldsToContents() {
  const int widest = WidestField();
  for (QLineEdit* edit : {ui->lineEditProgram, ui->lineEditNetPort}) {
    edit->setMinimumWidth(std::min(
        widest, std::max(LineEditWidthFor(edit, edit->text()), edit->minimumSizeHint().width())));
  }
  // The port boxes: wide enough for their longest entry and, for the NET box, for an address
  // typed in that is none of its entries. Empty boxes keep their small default.
  for (QComboBox* combo : {ui->cbxComPort, ui->cbxNetAddress, ui->cbxUsbPort}) {
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
      texts << combo->itemText(i);
    if (combo->isEditable()) texts << combo->currentText();
    int needed = 0;
    for (const QString& text : texts) {
      if (!text.isEmpty()) needed = std::max(needed, ComboBoxWidthFor(combo, text));
    }
    combo->setMinimumWidth(std::min(widest, needed));
  }
}

void Widget::on_btnCancel_clicked() {
  ui->btnCancel->setEnabled(false);
  controller_.worker()->cancel();
}

void Widget::on_btnUpdateProgram_clicked() {
  disableUI();
  jobRunning_ = true;
  outcome_ = JobOutcome::Failed;
  ui->btnCancel->setEnabled(true);
  ui->btnCancel->show();
  KTUpdateProgramParameters update;
  update.beginEndCmd = kCmdProgramBeginEnd;
  update.dataCmd = kCmdProgramData;
  update.programFileName = storedProgram_;
  const KTIOPortConfiguration port = getPortPara();
  const KTProtoParameters proto = getProtoPara();
  trace_ = std::make_unique<JobTrace>(port, proto.updateBaudrate);
  jobPort_ = port;
  showOutcome(QString());
  emit controller_.doUpdateProgram(port, proto, update);
}

void Widget::onTransferProgress(quint64 done, quint64 total) {
  if (total == 0) return;
  if (!clock_.isValid()) clock_.start();
  meter_.update(done, total, clock_.elapsed());
  ui->progressBarTransfer->show();
  ui->labelTransferRate->show();
  ui->labelTransferRate->setText(meter_.text());
  ui->labelTransferRate->setToolTip(QString());
  // The bar says the percentage the message line says, to the same two decimals.
  ui->progressBarTransfer->setFormat(
      QString::asprintf("%.2f%%", static_cast<double>(done) * 100.0 / static_cast<double>(total)));
  // Per mille: the bar's int range holds any 32-bit transfer.
  ui->progressBarTransfer->setValue(static_cast<int>(std::min(done, total) * 1000 / total));
}

void Widget::onTransferDone(quint64 total) {
  if (total == 0 || !ui->progressBarTransfer->isVisible()) return;
  meter_.update(total, total, clock_.isValid() ? clock_.elapsed() : 0);
  ui->progressBarTransfer->setFormat(QStringLiteral("100.00%"));
  ui->progressBarTransfer->setValue(ui->progressBarTransfer->maximum());
}

void Widget::hideTransferProgress() {
  meter_ = TransferMeter();
  ui->progressBarTransfer->hide();
  ui->progressBarTransfer->reset();  // back to no progress, without a value change to report
  ui->labelTransferRate->hide();
  ui->labelTransferRate->clear();
}
