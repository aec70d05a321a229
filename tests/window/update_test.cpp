// Updates through the window against the printer simulator, on each kind of port: the window
// locks its port and program areas while the job runs, shows the transfer's progress, gets its
// controls back at the end, and the image arrives unchanged. Closing the window mid-update ends
// everything at once. Failures come back as the worker's messages.
#include <gtest/gtest.h>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "WindowHarness.h"
#include "handle/KTHandleRegistry.h"
#include "support/NetNamespace.h"
#include "support/NetSimProcess.h"
#include "support/RewordingTranslator.h"
#include "support/SimProcess.h"
#include "support/TempDir.h"
#include "support/TimeScale.h"
#include "support/UdpFirmwareDevice.h"
#include "support/UsbFixture.h"

namespace duskforge::test {
namespace {

using zorvane::test::NetNamespacePair;
using zorvane::test::NetSimProcess;
using zorvane::test::SimProcess;
using zorvane::test::TempDir;

QByteArray Image(int size) {
  QByteArray bytes(size, '\0');
  uint32_t state = 12345;
  for (int i = 0; i < size; ++i) {
    state = state * 1664525u + 1013904223u;
    bytes[i] = static_cast<char>(state >> 24);
  }
  return bytes;
}

QByteArray ReadFile(const std::string& path) {
  QFile file(QString::fromStdString(path));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What the window showed while one update ran.
struct UpdateRun {
  std::vector<int> progress;  // the bar's values, in order
  bool barVisibleWhileMoving = true;
  bool areasLockedWhileMoving = true;
  bool rateShown = false;
  bool areasLockedAtStart = false;
  bool finished = false;
  QString lastMessage;
  // Progress messages seen, and how many of them the bar disagreed with.
  int percentMessages = 0;
  int percentDisagreements = 0;
  QString barTextAtEnd;  // the bar's text when it reached its end
  bool cancelShownWhileMoving = true;
  QString advice;   // the lines below the last message
  QString outcome;  // the message line's look: "succeeded" or "failed"
};

bool AreasEnabled(Widget* w) {
  return Child<QGroupBox>(w, "groupBoxPort")->isEnabled() &&
         Child<QGroupBox>(w, "groupBoxProgram")->isEnabled();
}

// Presses the update button and waits for the job's end.
UpdateRun RunUpdate(Widget* w, int timeoutMs = 30000) {
  UpdateRun run;
  w->show();
  auto* bar = Child<QProgressBar>(w, "progressBarTransfer");
  auto* rate = Child<QLabel>(w, "labelTransferRate");
  QMetaObject::Connection watch =
      QObject::connect(bar, &QProgressBar::valueChanged, [&](int value) {
        run.progress.push_back(value);
        run.barVisibleWhileMoving = run.barVisibleWhileMoving && bar->isVisible();
        run.areasLockedWhileMoving = run.areasLockedWhileMoving &&
                                     !Child<QGroupBox>(w, "groupBoxPort")->isEnabled() &&
                                     !Child<QGroupBox>(w, "groupBoxProgram")->isEnabled();
        run.rateShown = run.rateShown || rate->text().contains(" left");
        run.cancelShownWhileMoving =
            run.cancelShownWhileMoving && Child<QPushButton>(w, "btnCancel")->isVisible();
        if (value == bar->maximum()) run.barTextAtEnd = bar->text();
      });
  // Each progress message arrives right after the bar moved: both say the same percentage.
  QObject::connect(
      w->workController()->worker(), &WorkObject::onMessage, bar,
      [&run, bar](const QString& text) {
        const QRegularExpressionMatch match = QRegularExpression("(\\d+\\.\\d\\d%)$").match(text);
        if (!match.hasMatch()) return;
        ++run.percentMessages;
        if (bar->text() != match.captured(1)) ++run.percentDisagreements;
      },
      Qt::QueuedConnection);
  QueuedCounter finished(w->workController()->worker(), &WorkObject::onUpdateProgramFinished);
  QTest::mouseClick(Child<QPushButton>(w, "btnUpdateProgram"), Qt::LeftButton);
  run.areasLockedAtStart = !Child<QGroupBox>(w, "groupBoxPort")->isEnabled() &&
                           !Child<QGroupBox>(w, "groupBoxProgram")->isEnabled();
  run.finished = WaitUntil([&] { return finished.count() > 0 && AreasEnabled(w); }, timeoutMs);
  QObject::disconnect(watch);
  QObject::disconnect(w->workController()->worker(), &WorkObject::onMessage, bar, nullptr);
  // Without the time stamp; a failure's diagnosis and advice follow on lines of their own.
  const QString shown = Child<QLabel>(w, "labelInfo")->text().mid(13);
  run.lastMessage = shown.section('\n', 0, 0);
  run.advice = shown.section('\n', 1);
  run.outcome = Child<QLabel>(w, "labelInfo")->property("outcome").toString();
  return run;
}

// The checks every successful update shares.
void ExpectGoodUpdate(Widget* w, const UpdateRun& run, const QByteArray& sent,
                      const QByteArray& received) {
  ASSERT_TRUE(run.finished) << run.lastMessage.toStdString();
  EXPECT_TRUE(run.areasLockedAtStart);
  EXPECT_TRUE(run.lastMessage.startsWith("Update Success Used Time "))
      << run.lastMessage.toStdString();
  EXPECT_EQ(run.outcome, "succeeded");
  EXPECT_TRUE(run.advice.isEmpty()) << run.advice.toStdString();
  // Every burst moves the bar forward while it shows and the areas stay locked.
  ASSERT_GE(run.progress.size(), 3u);
  for (size_t i = 1; i < run.progress.size(); ++i)
    EXPECT_GT(run.progress[i], run.progress[i - 1]) << i;
  // The bar ends full, saying 100.00%, and agreed with every percentage line on the way.
  EXPECT_EQ(run.progress.back(), 1000);
  EXPECT_EQ(run.barTextAtEnd, "100.00%");
  EXPECT_GE(run.percentMessages, 3);
  EXPECT_EQ(run.percentDisagreements, 0);
  EXPECT_TRUE(run.cancelShownWhileMoving);
  EXPECT_FALSE(Child<QPushButton>(w, "btnCancel")->isVisible());
  EXPECT_TRUE(run.barVisibleWhileMoving);
  EXPECT_TRUE(run.areasLockedWhileMoving);
  EXPECT_TRUE(run.rateShown);
  // Gone again once the job ended.
  EXPECT_FALSE(Child<QProgressBar>(w, "progressBarTransfer")->isVisible());
  EXPECT_FALSE(Child<QLabel>(w, "labelTransferRate")->isVisible());
  EXPECT_TRUE(AreasEnabled(w));
  EXPECT_EQ(zorvane::KTHandleRegistry::Instance().Count(), 0);
  EXPECT_EQ(received.size(), sent.size());
  EXPECT_TRUE(received == sent) << "the image arrived changed";
}

TEST(WindowUpdateTest, OverASerialLineAtTheUpdateRate) {
  SimProcess sim({"--program-out", "{dir}/received.bin"});
  ASSERT_TRUE(sim.Ready()) << sim.Log();
  TempDir files;
  const QByteArray image = Image(5000);
  zorvane::test::WriteWholeFile(files.File("main.bin"), image.toStdString());

  TestWindow window;
  Widget* w = window.get();
  w->show();
  Child<QRadioButton>(w, "rbCom")->setChecked(true);
  // The link is not in the machine's port list: put it there as if the system listed it.
  Child<QComboBox>(w, "cbxComPort")->addItem(QString::fromStdString(sim.Link()));
  Child<QComboBox>(w, "cbxComPort")->setCurrentText(QString::fromStdString(sim.Link()));
  Child<QLineEdit>(w, "lineEditProgram")->setText(QString::fromStdString(files.File("main.bin")));
  const UpdateRun run = RunUpdate(w);
  ASSERT_TRUE(sim.WaitForOutput("program image received: 5000 bytes")) << sim.Log();
  ExpectGoodUpdate(w, run, image, ReadFile(sim.File("received.bin")));
}

TEST(WindowUpdateTest, OverUdpToAPrinterTheSearchFound) {
  NetNamespacePair net;
  ASSERT_TRUE(net.Ok()) << net.Error();
  TempDir files;
  NetSimProcess sim(&net, {"--bind", NetNamespacePair::kPrinterAddress, "--discovery", "--udp",
                           "5100", "--mac", "00:11:22:AA:BB:CC", "--name", "SimPrinter",
                           "--program-out", files.File("received.bin")});
  ASSERT_TRUE(sim.Started());
  ASSERT_FALSE(sim.WaitForLine("ready discovery").empty());
  ASSERT_EQ(sim.ReadyPort("udp"), 5100);
  const QByteArray image = Image(4000);
  zorvane::test::WriteWholeFile(files.File("main.bin"), image.toStdString());

  MainThreadInNamespace inside(net.HostNamespace());
  ASSERT_TRUE(inside.Joined());
  TestWindow window;
  Widget* w = window.get();
  QueuedCounter answers(w->discoveryThread(), &NetPrinterDiscoverThread::netPrinterDiscovered);
  auto* search = Child<QPushButton>(w, "btnSearchNetPrinter");
  EXPECT_FALSE(search->isEnabled()) << "the search runs from the start";
  ASSERT_TRUE(WaitUntil([&] { return search->isEnabled(); }, 10000));
  // The printer answered every round of the search; the list holds it once.
  EXPECT_GE(answers.count(), 2);
  EXPECT_EQ(
      Items(w, "cbxNetAddress"),
      QStringList({QStringLiteral("SimPrinter (%1)").arg(NetNamespacePair::kPrinterAddress)}));

  // The printer's row opens its address.
  Child<QRadioButton>(w, "rbNet")->setChecked(true);
  Child<QComboBox>(w, "cbxNetAddress")->setCurrentIndex(0);
  Child<QLineEdit>(w, "lineEditProgram")->setText(QString::fromStdString(files.File("main.bin")));
  const UpdateRun run = RunUpdate(w);
  ASSERT_FALSE(sim.WaitForLine("program image received: 4000 bytes").empty());
  ExpectGoodUpdate(w, run, image, ReadFile(files.File("received.bin")));
}

TEST(WindowUpdateTest, ToAUsbPrinterFromTheUsbList) {
  SimProcess sim({"--usb-fixture", "{dir}/usb", "--usb-interface", "1", "--program-out",
                  "{dir}/received.bin"});
  ASSERT_TRUE(sim.Ready()) << sim.Log();
  ASSERT_TRUE(sim.WaitForOutput("ready usb VID:0x0483,PID:0x5720,MI:01")) << sim.Log();
  TempDir files;
  ScopedEnv sysfs("ZORVANE_SYSFS_ROOT", sim.File("usb") + "/sys");
  ScopedEnv dev("ZORVANE_DEV_ROOT", sim.File("usb") + "/dev");
  ScopedEnv cache("XDG_CACHE_HOME", files.File("cache"));
  const QByteArray image = Image(3000);
  zorvane::test::WriteWholeFile(files.File("main.bin"), image.toStdString());

  TestWindow window;
  Widget* w = window.get();
  EXPECT_TRUE(Child<QRadioButton>(w, "rbUsb")->isChecked());
  ASSERT_EQ(Items(w, "cbxUsbPort"),
            QStringList({"VID:0x0483,PID:0x5720,MI:01",
                         QString::fromStdString(sim.File("usb") + "/dev/usb/lp0")}));
  Child<QLineEdit>(w, "lineEditProgram")->setText(QString::fromStdString(files.File("main.bin")));
  const UpdateRun run = RunUpdate(w);
  ASSERT_TRUE(sim.WaitForOutput("program image received: 3000 bytes")) << sim.Log();
  ExpectGoodUpdate(w, run, image, ReadFile(sim.File("received.bin")));
}

TEST(WindowUpdateTest, ClosingTheWindowMidUpdateEndsEverythingAtOnce) {
  // Every byte takes its time on the line, so the update is still running when the window
  // closes.
  SimProcess sim({"--line-rate"});
  ASSERT_TRUE(sim.Ready()) << sim.Log();
  TempDir files;
  zorvane::test::WriteWholeFile(files.File("main.bin"), Image(65536).toStdString());

  TestWindow window;
  Widget* w = window.get();
  w->show();
  Child<QRadioButton>(w, "rbCom")->setChecked(true);
  Child<QComboBox>(w, "cbxComPort")->addItem(QString::fromStdString(sim.Link()));
  Child<QComboBox>(w, "cbxComPort")->setCurrentText(QString::fromStdString(sim.Link()));
  Child<QLineEdit>(w, "lineEditProgram")->setText(QString::fromStdString(files.File("main.bin")));
  QTest::mouseClick(Child<QPushButton>(w, "btnUpdateProgram"), Qt::LeftButton);
  auto* bar = Child<QProgressBar>(w, "progressBarTransfer");
  ASSERT_TRUE(WaitUntil([&] { return bar->value() > 0; }, 15000))
      << "the transfer never started: " << Child<QLabel>(w, "labelInfo")->text().toStdString()
      << "\n"
      << sim.Log();
  ASSERT_FALSE(AreasEnabled(w));

  // The window asks first; answered no, it stays and the update goes on.
  window.AnswerCloseQuestionWith(false);
  EXPECT_FALSE(w->close());
  EXPECT_EQ(window.CloseQuestions(), 1);
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(w->jobRunning());
  const int before = bar->value();
  ASSERT_TRUE(WaitUntil([&] { return bar->value() > before; }, 15000))
      << "the update goes on: " << Child<QLabel>(w, "labelInfo")->text().toStdString() << " "
      << bar->value() << "\n"
      << sim.Log();

  window.AnswerCloseQuestionWith(true);
  QElapsedTimer clock;
  clock.start();
  window.CloseAndDestroy();
  EXPECT_LT(clock.elapsed(), zorvane::test::SlackMs(2000)) << "the close ends the update";
  EXPECT_EQ(window.CloseQuestions(), 2);
  EXPECT_EQ(zorvane::KTHandleRegistry::Instance().Count(), 0) << "the port is closed";
}

TEST(WindowUpdateTest, ClosingWithoutAnUpdateAsksNothing) {
  TestWindow window;
  window->show();
  window.AnswerCloseQuestionWith(false);
  EXPECT_TRUE(window->close());
  EXPECT_EQ(window.CloseQuestions(), 0);
}

// The Cancel button stops the transfer before its next packet; the window gets its controls
// back and says so.
// Starts an update over a slow line and cancels it once the transfer runs; the line then says
// `canceled`, and nothing more.
void ExpectCancelStopsARunningUpdate(const QString& canceled) {
  SimProcess sim({"--line-rate", "--program-out", "{dir}/received.bin"});
  ASSERT_TRUE(sim.Ready()) << sim.Log();
  TempDir files;
  zorvane::test::WriteWholeFile(files.File("main.bin"), Image(65536).toStdString());

  TestWindow window;
  Widget* w = window.get();
  w->show();
  auto* cancel = Child<QPushButton>(w, "btnCancel");
  ASSERT_NE(cancel, nullptr);
  EXPECT_FALSE(cancel->isVisible()) << "no job runs";
  EXPECT_EQ(cancel->text(), "Cancel");
  Child<QRadioButton>(w, "rbCom")->setChecked(true);
  Child<QComboBox>(w, "cbxComPort")->addItem(QString::fromStdString(sim.Link()));
  Child<QComboBox>(w, "cbxComPort")->setCurrentText(QString::fromStdString(sim.Link()));
  Child<QLineEdit>(w, "lineEditProgram")->setText(QString::fromStdString(files.File("main.bin")));
  QueuedCounter finished(w->workController()->worker(), &WorkObject::onUpdateProgramFinished);
  QTest::mouseClick(Child<QPushButton>(w, "btnUpdateProgram"), Qt::LeftButton);
  EXPECT_TRUE(cancel->isVisible());
  auto* bar = Child<QProgressBar>(w, "progressBarTransfer");
  ASSERT_TRUE(WaitUntil([&] { return bar->value() > 0; }, 15000))
      << "the transfer never started: " << Child<QLabel>(w, "labelInfo")->text().toStdString()
      << "\n"
      << sim.Log();
  QTest::mouseClick(cancel, Qt::LeftButton);
  ASSERT_TRUE(WaitUntil([&] { return finished.count() > 0 && AreasEnabled(w); }, 10000));
  // The worker's message says it all: no diagnosis is added, whatever its wording.
  EXPECT_EQ(Child<QLabel>(w, "labelInfo")->text().mid(13), canceled);
  EXPECT_EQ(Child<QLabel>(w, "labelInfo")->property("outcome").toString(), "failed");
  EXPECT_FALSE(cancel->isVisible());
  EXPECT_FALSE(w->jobRunning());
  EXPECT_EQ(zorvane::KTHandleRegistry::Instance().Count(), 0);
  EXPECT_FALSE(sim.WaitForOutput("program image received", 500)) << "no end request follows";
}

TEST(WindowUpdateTest, CancelStopsARunningUpdate) {
  ExpectCancelStopsARunningUpdate(QStringLiteral("Canceled"));
}

TEST(WindowUpdateTest, ACancelInAnotherWordingIsStillTheCancel) {
  ScopedRewording rewording;
  ASSERT_TRUE(rewording.Installed());
  ExpectCancelStopsARunningUpdate(RewordingTranslator::Reworded(QStringLiteral("Canceled")));
}

// The printer stops answering mid-transfer (it keeps the line): while the worker sends again,
// the rate line says so and the rate and the time left stand still; the job then fails and
// looks like a failure. A UDP port's open does not claim the printer answered.
TEST(WindowUpdateTest, WaitingForThePrinterIsShownAsWaiting) {
  zorvane::test::UdpFirmwareBehaviour quiet;
  quiet.unanswered = [](uint16_t cmd, uint32_t para) { return cmd == 0x002E && para >= 0x800; };
  zorvane::test::UdpFirmwareDevice device(quiet);
  TempDir files;
  zorvane::test::WriteWholeFile(files.File("main.bin"), Image(16384).toStdString());
  TestWindow window;
  Widget* w = window.get();
  w->show();
  w->discoveryThread()->wait();
  Child<QRadioButton>(w, "rbNet")->setChecked(true);
  Child<QComboBox>(w, "cbxNetAddress")->setEditText("127.0.0.1");
  Child<QLineEdit>(w, "lineEditNetPort")->setText(QString::number(device.Port()));
  Child<QLineEdit>(w, "lineEditProgram")->setText(QString::fromStdString(files.File("main.bin")));
  auto* info = Child<QLabel>(w, "labelInfo");
  QStringList shown;
  QObject::connect(
      w->workController()->worker(), &WorkObject::onMessage, info,
      [&shown, info](const QString&) { shown << info->text().mid(13); }, Qt::QueuedConnection);
  QueuedCounter finished(w->workController()->worker(), &WorkObject::onUpdateProgramFinished);
  QTest::mouseClick(Child<QPushButton>(w, "btnUpdateProgram"), Qt::LeftButton);
  auto* rate = Child<QLabel>(w, "labelTransferRate");
  auto* bar = Child<QProgressBar>(w, "progressBarTransfer");
  ASSERT_TRUE(
      WaitUntil([&] { return rate->text() == "waiting for the printer (attempt 2 of 20)"; }, 15000))
      << rate->text().toStdString();
  const int stalledAt = bar->value();
  ASSERT_TRUE(
      WaitUntil([&] { return rate->text() == "waiting for the printer (attempt 3 of 20)"; }, 15000))
      << rate->text().toStdString();
  EXPECT_EQ(bar->value(), stalledAt);
  EXPECT_FALSE(rate->text().contains(" left"));
  QTest::mouseClick(Child<QPushButton>(w, "btnCancel"), Qt::LeftButton);
  ASSERT_TRUE(WaitUntil([&] { return finished.count() > 0 && AreasEnabled(w); }, 15000));
  EXPECT_EQ(info->property("outcome").toString(), "failed");
  EXPECT_TRUE(shown.contains(QStringLiteral("Open Port Success 127.0.0.1:%1 (the printer has not "
                                            "answered yet)")
                                 .arg(device.Port())))
      << shown.join('|').toStdString();
}

// The printer goes away mid-transfer: the window tells how far it got, as duskforge-cli does,
// instead of keeping the last progress line.
TEST(WindowUpdateTest, APrinterGoneMidUpdateIsTold) {
  auto sim = std::make_unique<SimProcess>(std::vector<std::string>{"--line-rate"});
  ASSERT_TRUE(sim->Ready()) << sim->Log();
  TempDir files;
  zorvane::test::WriteWholeFile(files.File("main.bin"), Image(65536).toStdString());
  TestWindow window;
  Widget* w = window.get();
  w->show();
  Child<QRadioButton>(w, "rbCom")->setChecked(true);
  Child<QComboBox>(w, "cbxComPort")->addItem(QString::fromStdString(sim->Link()));
  Child<QComboBox>(w, "cbxComPort")->setCurrentText(QString::fromStdString(sim->Link()));
  Child<QLineEdit>(w, "lineEditProgram")->setText(QString::fromStdString(files.File("main.bin")));
  QueuedCounter finished(w->workController()->worker(), &WorkObject::onUpdateProgramFinished);
  QTest::mouseClick(Child<QPushButton>(w, "btnUpdateProgram"), Qt::LeftButton);
  auto* bar = Child<QProgressBar>(w, "progressBarTransfer");
  ASSERT_TRUE(WaitUntil([&] { return bar->value() > 0; }, 15000)) << "the transfer never started";
  sim.reset();  // the printer is switched off
  ASSERT_TRUE(WaitUntil([&] { return finished.count() > 0 && AreasEnabled(w); }, 60000));
  const QString shown = Child<QLabel>(w, "labelInfo")->text().mid(13);
  // What happened, then the advice duskforge-cli gives; the line looks like a failure.
  EXPECT_EQ(shown.section('\n', 1), "try: check the cable and run the job again");
  EXPECT_EQ(Child<QLabel>(w, "labelInfo")->property("outcome").toString(), "failed");
  const QRegularExpressionMatch match =
      QRegularExpression("^connection lost at (\\d+) % \\((\\d+) of 65536 bytes\\)$")
          .match(shown.section('\n', 0, 0));
  ASSERT_TRUE(match.hasMatch()) << shown.toStdString();
  EXPECT_GT(match.captured(2).toInt(), 0);
  EXPECT_EQ(match.captured(1).toInt(), match.captured(2).toInt() * 100 / 65536);
  EXPECT_EQ(zorvane::KTHandleRegistry::Instance().Count(), 0);
}

TEST(WindowUpdateTest, ClosingTheWindowDuringASearchEndsItAtOnce) {
  NetNamespacePair net;
  ASSERT_TRUE(net.Ok()) << net.Error();
  MainThreadInNamespace inside(net.HostNamespace());
  ASSERT_TRUE(inside.Joined());
  TestWindow window;
  ASSERT_TRUE(window->discoveryThread()->isRunning());
  QElapsedTimer clock;
  clock.start();
  window.CloseAndDestroy();
  EXPECT_LT(clock.elapsed(), zorvane::test::SlackMs(1000))
      << "the search has a 3 s limit; closing must not wait for it";
}

TEST(WindowUpdateTest, TheSearchButtonDoesNothingWhileASearchRuns) {
  NetNamespacePair net;
  ASSERT_TRUE(net.Ok()) << net.Error();
  MainThreadInNamespace inside(net.HostNamespace());
  ASSERT_TRUE(inside.Joined());
  TestWindow window;
  Widget* w = window.get();
  auto* search = Child<QPushButton>(w, "btnSearchNetPrinter");
  auto* list = Child<QComboBox>(w, "cbxNetAddress");
  ASSERT_TRUE(w->discoveryThread()->isRunning());
  EXPECT_FALSE(search->isEnabled());
  list->addItem("198.51.100.9");
  Invoke(w, "on_btnSearchNetPrinter_clicked");
  EXPECT_EQ(Items(w, "cbxNetAddress"), QStringList({"198.51.100.9"})) << "the list stays";

  EXPECT_FALSE(search->isEnabled());

  ASSERT_TRUE(WaitUntil([&] { return search->isEnabled(); }, 10000));
  EXPECT_EQ(Items(w, "cbxNetAddress"), QStringList({"198.51.100.9"}));
  QueuedCounter started(w->discoveryThread(), &QThread::started);
  QTest::mouseClick(search, Qt::LeftButton);  // a new search: the list starts empty
  EXPECT_TRUE(Items(w, "cbxNetAddress").isEmpty());
  EXPECT_FALSE(search->isEnabled());
  EXPECT_TRUE(WaitUntil([&] { return started.count() == 1; }, 2000));
}

// Nothing is checked before the job starts: a missing file, an empty port name or a port that
// is no number reach the worker, whose message comes back, and the window gets its controls
// back.
TEST(WindowUpdateTest, BadChoicesComeBackAsTheWorkersMessage) {
  TempDir files;
  zorvane::test::WriteWholeFile(files.File("main.bin"), Image(600).toStdString());
  // The fixture drops the USB roots when it goes: they come back to the empty ones after it.
  ScopedEnv sysfs("ZORVANE_SYSFS_ROOT", EmptyDeviceRoot() + "/sys");
  ScopedEnv dev("ZORVANE_DEV_ROOT", EmptyDeviceRoot() + "/dev");
  zorvane::test::UsbFixture usb;  // no USB printer anywhere
  usb.AddRootHub(1, 4);
  usb.Activate();
  struct Case {
    const char* what;
    const char* radio;
    std::string program;
    const char* netPort;
    QString message;
  };
  const Case cases[] = {
      {"missing file", "rbUsb", files.File("missing.bin"), "5100",
       QString::fromStdString("Unable Open File " + files.File("missing.bin"))},
      {"no file at all", "rbUsb", "", "5100", "Unable Open File "},
      {"empty USB port", "rbUsb", files.File("main.bin"), "5100", "Open Port Failed "},
      {"empty serial port", "rbCom", files.File("main.bin"), "5100", "Open Port Failed "},
      {"port that is no number", "rbNet", files.File("main.bin"), "51OO",
       "Open Port Failed 198.51.100.2:0"},
  };
  TestWindow window;
  Widget* w = window.get();
  Child<QComboBox>(w, "cbxNetAddress")->setEditText("198.51.100.2");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Child<QRadioButton>(w, c.radio)->setChecked(true);
    Child<QLineEdit>(w, "lineEditProgram")->setText(QString::fromStdString(c.program));
    Child<QLineEdit>(w, "lineEditNetPort")->setText(c.netPort);
    const UpdateRun run = RunUpdate(w);
    EXPECT_TRUE(run.finished);
    EXPECT_TRUE(run.areasLockedAtStart);
    EXPECT_EQ(run.lastMessage, c.message);
    EXPECT_EQ(run.outcome, "failed");
    EXPECT_TRUE(run.progress.empty());
    EXPECT_TRUE(AreasEnabled(w));
  }
  EXPECT_EQ(zorvane::KTHandleRegistry::Instance().Count(), 0);
}

}  // namespace
}  // namespace duskforge::test
