// The window as it opens: its widgets by name with their English texts, the port lists, the
// translations built into the program, and a layout that stays usable at 480 x 300.
#include <gtest/gtest.h>
#include <QAbstractItemView>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>
#include <QTranslator>
#include <QVBoxLayout>

#include "WindowHarness.h"

namespace duskforge::test {
namespace {

// Builds the real window and checks it from outside, finding widgets by object name and reading
// what Qt reports about them. The early tests look at a freshly made window and at the
// translations in the resources, while the later ones fill in long or transfer-time contents and
// measure the result. Those need an order: set the contents, let the posted layout events run,
// then read the geometry, which is out of date until the layout has run. No window outlives its
// test, so state does not carry over.
TEST(FormTest, TheWidgetsCarryTheirNamesAndEnglishTexts) {
  TestWindow window;
  QWidget* w = window.get();
  // The whole title is compared, so a change to its version or language part has to be made here
  // as well.
  EXPECT_EQ(w->windowTitle(), "Duskforge-1.0.0.20210721_en_US");
  EXPECT_EQ(w->size(), QSize(480, 300));

  struct Text {
    const char* name;
    const char* text;
  };
  const Text buttons[] = {{"rbCom", "COM"},
                          {"rbNet", "NET"},
                          {"rbUsb", "USB"},
                          {"btnSearchNetPrinter", "Search"},
                          {"btnSelectProgram", "Select Program"},
                          {"btnUpdateProgram", "Update Program"}};
  for (const Text& t : buttons) {
    // QAbstractButton is the common base of radio and push buttons, so one table covers both
    // kinds.
    auto* button = Child<QAbstractButton>(w, t.name);
    // The assertion ends the test here because the next check dereferences the pointer.
    ASSERT_NE(button, nullptr) << t.name;
    EXPECT_EQ(button->text(), t.text) << t.name;
  }
  EXPECT_EQ(Child<QLabel>(w, "labelStartBaudrate")->text(), "Start Baudrate");
  EXPECT_EQ(Child<QLabel>(w, "labelUpdateBaudrate")->text(), "Update Baudrate");
  EXPECT_EQ(Child<QGroupBox>(w, "groupBoxPort")->title(), "PORT");
  EXPECT_EQ(Child<QGroupBox>(w, "groupBoxProgram")->title(), "Program");
  EXPECT_EQ(Child<QLineEdit>(w, "lineEditNetPort")->text(), "5100");
  EXPECT_TRUE(Child<QLineEdit>(w, "lineEditProgram")->text().isEmpty());
  EXPECT_TRUE(Child<QLabel>(w, "labelInfo")->text().isEmpty());
  // No transfer runs: no progress shows.
  EXPECT_TRUE(Child<QProgressBar>(w, "progressBarTransfer")->isHidden());
  // isHidden reports the widget's own hidden state, whereas isVisible would also be false merely
  // because the window around it is not shown.
  EXPECT_TRUE(Child<QLabel>(w, "labelTransferRate")->isHidden());
  // Cancel shows only while a job runs.
  ASSERT_NE(Child<QPushButton>(w, "btnCancel"), nullptr);
  EXPECT_EQ(Child<QPushButton>(w, "btnCancel")->text(), "Cancel");
  EXPECT_TRUE(Child<QPushButton>(w, "btnCancel")->isHidden());
  EXPECT_TRUE(Child<QComboBox>(w, "cbxNetAddress")->isEditable());
  EXPECT_FALSE(Child<QComboBox>(w, "cbxComPort")->isEditable());

  // The radio buttons share a parent and so exclude each other.
  Child<QRadioButton>(w, "rbCom")->setChecked(true);
  EXPECT_FALSE(Child<QRadioButton>(w, "rbUsb")->isChecked());

  const char* fields[] = {"cbxComPort",      "cbxComStartBaudrate", "cbxComUpdateBaudrate",
                          "cbxNetAddress",   "cbxUsbPort",          "lineEditNetPort",
                          "lineEditProgram", "btnSearchNetPrinter", "btnSelectProgram",
                          "btnUpdateProgram"};
  // This reads the limit set on each widget, not the height the layout gave it, so it does not
  // depend on a finished layout.
  for (const char* name : fields) {
    EXPECT_EQ(Child<QWidget>(w, name)->minimumHeight(), 25) << name;
  }
  for (const char* name : {"cbxComPort", "cbxComStartBaudrate", "cbxComUpdateBaudrate",
                           "cbxNetAddress", "cbxUsbPort"}) {
    auto* combo = Child<QComboBox>(w, name);
    // The cast gives null for a view of another class, so this checks the type of the popup's view
    // and not just its presence.
    EXPECT_NE(qobject_cast<QListView*>(combo->view()), nullptr) << name;
    // The style sheet is compared as plain text, including the blank at its end.
    EXPECT_EQ(combo->styleSheet(), "QAbstractItemView::item { min-height: 30px; } ") << name;
  }

  auto* grid = Child<QGridLayout>(w, "gridLayout_2");
  ASSERT_NE(grid, nullptr);
  int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
  // Rows and columns count from zero, so the expected place is the third row, from the second
  // column through the fourth. A widget that is not in this grid has index -1 and leaves the zeros
  // above untouched, which fails the checks below.
  grid->getItemPosition(grid->indexOf(Child<QWidget>(w, "cbxUsbPort")), &row, &column, &rowSpan,
                        &columnSpan);
  EXPECT_EQ(row, 2);
  EXPECT_EQ(column, 1);
  EXPECT_EQ(columnSpan, 3);
  auto* top = Child<QVBoxLayout>(w, "verticalLayout");
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->spacing(), 6);
  EXPECT_EQ(top->contentsMargins(), QMargins(11, 11, 11, 11));
}

// Both lists are compared with their order. The update list equals the last seven of the fourteen
// start rates, so a rate such as 9600 can be chosen for the start but not for the update.
TEST(FormTest, TheRateListsAndTheirDefaults) {
  TestWindow window;
  EXPECT_EQ(Items(window.get(), "cbxComStartBaudrate"),
            QStringList({"1200", "2400", "4800", "9600", "19200", "38400", "57600", "115200",
                         "230400", "256000", "500000", "750000", "1125000", "1500000"}));
  EXPECT_EQ(Items(window.get(), "cbxComUpdateBaudrate"),
            QStringList({"115200", "230400", "256000", "500000", "750000", "1125000", "1500000"}));
}

TEST(FormTest, BothTranslationsAreBuiltIntoTheProgram) {
  QTranslator chinese;
  EXPECT_TRUE(chinese.load(":/translations/app_zh_CN.qm"));
  // The Chinese file loads but holds no entries. The source texts are Chinese already, and Qt
  // shows the source text when a lookup comes back empty.
  EXPECT_TRUE(chinese.isEmpty());
  EXPECT_TRUE(chinese.translate("Widget", "端口").isEmpty());
  QTranslator english;
  ASSERT_TRUE(english.load(":/translations/app_en_US.qm"));
  // The keys are the source texts themselves, so rewording one in the window without updating the
  // translation makes its lookup come back empty.
  const std::pair<const char*, const char*> entries[] = {{"端口", "PORT"},
                                                         {"起始波特率", "Start Baudrate"},
                                                         {"更新波特率", "Update Baudrate"},
                                                         {"搜索", "Search"},
                                                         {"程序", "Program"},
                                                         {"选择程序", "Select Program"},
                                                         {"更新程序", "Update Program"},
                                                         {"取消", "Cancel"}};
  for (const auto& [source, english_text] : entries) {
    // "Widget" is the translation context and part of the lookup key: the same source text under
    // another context would not be found.
    EXPECT_EQ(english.translate("Widget", source), QString(english_text)) << english_text;
  }
}

// Every control lies inside the window, at least as high as it wants, and no two overlap, so
// the window can be used at its initial size.
TEST(FormTest, TheWindowIsUsableAt480By300EvenDuringATransfer) {
  TestWindow window;
  window->show();
  // The transfer line is the one optional row: show it as a transfer does.
  Child<QProgressBar>(window.get(), "progressBarTransfer")->show();
  // A long rate text makes the label claim about as much width as it needs in a real transfer; an
  // empty label would make the check too easy.
  Child<QLabel>(window.get(), "labelTransferRate")->setText("999.9 KiB/s, 99:59 left");
  Child<QLabel>(window.get(), "labelTransferRate")->show();
  Child<QPushButton>(window.get(), "btnCancel")->show();
  Child<QComboBox>(window.get(), "cbxUsbPort")->addItem("Receipt Printer\\SN0001234567,MI:01");
  // A layout normally keeps a top-level window from shrinking below its minimum size. If the rows
  // needed more than 480 x 300, the wait below would run out after 2000 ms and print the size
  // reached.
  window->resize(480, 300);
  ASSERT_TRUE(WaitUntil([&] { return window->size() == QSize(480, 300); }, 2000))
      << window->size().width() << "x" << window->size().height();
  // Boxes that fit their contents ask for a new layout when entries come: let it happen.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  QCoreApplication::processEvents();
  const char* controls[] = {"rbCom",
                            "cbxComPort",
                            "labelStartBaudrate",
                            "cbxComStartBaudrate",
                            "labelUpdateBaudrate",
                            "cbxComUpdateBaudrate",
                            "rbNet",
                            "cbxNetAddress",
                            "lineEditNetPort",
                            "btnSearchNetPrinter",
                            "rbUsb",
                            "cbxUsbPort",
                            "btnSelectProgram",
                            "lineEditProgram",
                            "btnUpdateProgram",
                            "progressBarTransfer",
                            "labelTransferRate",
                            "btnCancel",
                            "labelInfo"};
  // Each control is compared with those placed before it, so every pair is tested once: 19
  // controls make 171 pairs.
  std::vector<std::pair<const char*, QRect>> placed;
  for (const char* name : controls) {
    QWidget* control = Child<QWidget>(window.get(), name);
    ASSERT_NE(control, nullptr) << name;
    // Controls may sit inside group boxes, and a widget's own position is relative to its parent.
    // Mapping to the window gives all rectangles one coordinate system.
    const QRect rect(control->mapTo(window.get(), QPoint(0, 0)), control->size());
    EXPECT_TRUE(window->rect().contains(rect)) << name;
    EXPECT_GE(control->height(), control->minimumSizeHint().height()) << name;
    EXPECT_GE(control->width(), control->minimumSizeHint().width()) << name;
    for (const auto& [other, otherRect] : placed) {
      // Rectangles that only touch share no pixel and do not count as overlapping.
      EXPECT_FALSE(rect.intersects(otherRect)) << name << " overlaps " << other;
    }
    placed.emplace_back(name, rect);
  }
}

// The width the visible text area of `edit` has, by the style's own account.
int TextAreaWidth(QLineEdit* edit) {
  QStyleOptionFrame option;
  option.initFrom(edit);
  // initFrom fills only the general fields, so the frame width is set by hand. The style takes it
  // off the rectangle to get the contents area, and a frameless edit must lose nothing.
  option.lineWidth = edit->hasFrame()
                         ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit)
                         : 0;
  const QRect area = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
  const QMargins margins = edit->textMargins();
  // With no text margins, a contents area 200 pixels wide leaves 196 for text, two pixels being
  // lost on either side.
  return area.width() - margins.left() - margins.right() - 2 * 2;  // QLineEdit's inner margin
}

// Long port names, a typed address and a long program path: the window grows until each field
// shows its whole text; with short texts it stays at 480 x 300.
TEST(FormTest, TheWindowGrowsUntilEveryFieldShowsItsWholeContent) {
  {
    // The inner scope destroys this window before the one with long texts is built.
    TestWindow window;
    window->show();
    ASSERT_TRUE(WaitUntil([&] { return window->isVisible(); }, 2000));
    EXPECT_EQ(window->size(), QSize(480, 300));
  }
  TestWindow window;
  Widget* w = window.get();
  // The contents go in before the window is shown, so the first layout already has to deal with
  // them.
  Child<QComboBox>(w, "cbxComPort")->addItem("/dev/serial/by-id/usb-Prolific_PL2303-if00-port0");
  Child<QComboBox>(w, "cbxUsbPort")
      ->addItem("Receipt Printer With A Long Name\\SN0001234567,MI:01");
  Child<QComboBox>(w, "cbxNetAddress")->setEditText("printer-in-the-back-office.example");
  Child<QLineEdit>(w, "lineEditProgram")
      ->setText("/srv/firmware/receipt-printers/model-58/release-2026-12/main.bin");
  w->show();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  QCoreApplication::processEvents();
  // Growing may take several rounds of posted events, so each poll runs the event loop again
  // before it compares the widths.
  ASSERT_TRUE(WaitUntil(
      [&] {
        QCoreApplication::processEvents();
        return w->width() >= w->minimumSizeHint().width();
      },
      2000));
  // The wait above would also succeed if the minimum had never risen, so this shows that the
  // window really grew.
  EXPECT_GT(w->width(), 480);
  for (const char* name : {"cbxComPort", "cbxUsbPort", "cbxComStartBaudrate"}) {
    auto* combo = Child<QComboBox>(w, name);
    // The field the box draws its text in, by the style's own account, holds every entry.
    QStyleOptionComboBox option;
    option.initFrom(combo);
    // initFrom does not know about the combo's frame, and the style uses this flag when it works
    // out the edit field.
    option.frame = combo->hasFrame();
    // The edit field leaves out the arrow button, so the combo's full width would overstate the
    // room for text.
    const QRect field = combo->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                       QStyle::SC_ComboBoxEditField, combo);
    for (int i = 0; i < combo->count(); ++i) {
      // Every entry has to fit, not only the current one, measured in pixels in the combo's own
      // font.
      EXPECT_GE(field.width(), combo->fontMetrics().horizontalAdvance(combo->itemText(i)))
          << name << ": " << combo->itemText(i).toStdString();
    }
  }
  auto* program = Child<QLineEdit>(w, "lineEditProgram");
  EXPECT_GE(TextAreaWidth(program), program->fontMetrics().horizontalAdvance(program->text()));
  // An editable combo draws its text in an inner line edit, so that edit is measured as the
  // program field is; a combo that is not editable would return null.
  QLineEdit* address = Child<QComboBox>(w, "cbxNetAddress")->lineEdit();
  ASSERT_NE(address, nullptr);
  EXPECT_GE(TextAreaWidth(address), address->fontMetrics().horizontalAdvance(address->text()));
}

}  // namespace
}  // namespace duskforge::test
