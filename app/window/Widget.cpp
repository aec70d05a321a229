#include "Widget.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QListView>
#include <QSettings>
#include <QTime>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "PortList.h"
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

QString ChooseProgramWithDialog(QWidget* parent) {
  return QFileDialog::getOpenFileName(parent, QStringLiteral("Select File"), QString(),
                                      QStringLiteral("Binary File(*.bin);;All File(*.*)"));
}

}  // namespace

Widget::Widget(QWidget* parent, const QString& settingsFile)
    : QWidget(parent),
      ui(new Ui::Widget),
      settingsFile_(settingsFile.isEmpty() ? DefaultDuskforgeSettingsFile() : settingsFile),
      chooseProgram_(&ChooseProgramWithDialog) {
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

  ui->cbxComPort->installEventFilter(this);
  ui->cbxUsbPort->installEventFilter(this);

  connect(&discovery_, &NetPrinterDiscoverThread::netPrinterDiscovered, this,
          &Widget::netPrinterDiscovered);
  connect(&discovery_, &QThread::finished, this, &Widget::onNetDiscoverThreadFinished);
  WorkObject* worker = controller_.worker();
  connect(worker, &WorkObject::onMessage, this, &Widget::onMessage);
  connect(worker, &WorkObject::onUpdateProgramFinished, this,
          &Widget::onCommunicationOperateFinished);
  connect(worker, &WorkObject::onTransferProgress, this, &Widget::onTransferProgress);

  enumComPort();
  enumUsbPort();
  ui->btnSearchNetPrinter->click();
  loadConfig();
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
  qDebug().noquote() << local_ip << discovered_mac << discovered_ip << discovered_name;
  for (const QString& text : {discovered_ip, discovered_name}) {
    if (!text.trimmed().isEmpty() && ui->cbxNetAddress->findText(text) < 0) {
      ui->cbxNetAddress->addItem(text);
    }
  }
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
  ui->lineEditProgram->setText(settings.value(kProgramFileName, QString()).toString());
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
  settings.setValue(kProgramFileName, ui->lineEditProgram->text());
  settings.sync();
  if (settings.status() != QSettings::NoError) {
    qWarning().noquote() << "Duskforge: cannot write the settings file" << settingsFile_;
  }
}

void Widget::onMessage(QString msg) {
  ui->labelInfo->setText(QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz")) +
                         QLatin1Char(' ') + msg);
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
    const QByteArray address = ui->cbxNetAddress->currentText().toLocal8Bit();
    port.portType = kPortKindUdp;
    SetField(port.networkAddress, address);
    port.udpPort = ui->lineEditNetPort->text().toInt(nullptr, 10);
    std::snprintf(port.displayName, sizeof port.displayName, "%s:%d", address.constData(),
                  port.udpPort);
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
  enableUI();
}

void Widget::on_btnSelectProgram_clicked() {
  const QString chosen = chooseProgram_ ? chooseProgram_(this) : QString();
  if (chosen.isEmpty()) return;
  ui->lineEditProgram->setText(
      MakePathRelativeToApplication(chosen, QCoreApplication::applicationFilePath()));
}

void Widget::on_btnUpdateProgram_clicked() {
  disableUI();
  KTUpdateProgramParameters update;
  update.beginEndCmd = kCmdProgramBeginEnd;
  update.dataCmd = kCmdProgramData;
  update.programFileName = ui->lineEditProgram->text();
  emit controller_.doUpdateProgram(getPortPara(), getProtoPara(), update);
}

void Widget::onTransferProgress(quint64 done, quint64 total) {
  if (total == 0) return;
  if (!clock_.isValid()) clock_.start();
  meter_.update(done, total, clock_.elapsed());
  ui->progressBarTransfer->show();
  ui->labelTransferRate->show();
  ui->labelTransferRate->setText(meter_.text());
  // Per mille: the bar's int range holds any 32-bit transfer.
  ui->progressBarTransfer->setValue(static_cast<int>(std::min(done, total) * 1000 / total));
}

void Widget::hideTransferProgress() {
  meter_ = TransferMeter();
  ui->progressBarTransfer->hide();
  ui->progressBarTransfer->reset();  // back to no progress, without a value change to report
  ui->labelTransferRate->hide();
  ui->labelTransferRate->clear();
}
