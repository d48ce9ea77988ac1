// At the counter: the keyboard alone rings up, pays and starts the next sale;
// after every message the focus is back in the item code box (offscreen, and
// again under a real window manager in a child run); every picker chooses
// with Enter; the sales screen fits a 1024x768 screen; balloons never take a
// click and go at the next key.
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <csignal>
#include <functional>

#include "catalogue/gift_card.h"
#include "catalogue/item_record.h"
#include "people/customer.h"
#include "people/password.h"
#include "people/staff.h"
#include "sales/transaction_record.h"
#include "store/record.h"
#include "store/table.h"
#include "support/test_business.h"
#include "ui/catalogue/items_window.h"
#include "ui/common/balloon.h"
#include "ui/common/qt_prompter.h"
#include "ui/people/customers_window.h"
#include "ui/people/logon_dialog.h"
#include "ui/sales/payment_dialog.h"
#include "ui/sales/transaction_window.h"
#include "ui_test_support.h"

namespace zentil::testing {
namespace {

// Set in the child run that a window manager hosts.
bool UnderWindowManager() { return qEnvironmentVariableIsSet("ZENTIL_TEST_WINDOW_MANAGER"); }

class CounterTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    testing::UseQuickPasswordHashes(data_folder());
    clerk_ = testing::AddStaff(data_folder(), "Sam", "Clerk", kSalespersonLevel, "secret");
    testing::AddItem(data_folder(), "ABC", "Widget", 1999);
    testing::AddItem(data_folder(), "ABD", "Gadget", 500);
    ClearLastBalloon();
  }
  void TearDown() override { UiTest::TearDown(); }
  // Presses a key where the keyboard focus is now, as the user would.
  static void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // A window the program activates gets the keyboard once its events ran.
    QDeadlineTimer deadline(5000);
    while (QApplication::focusWidget() == nullptr && QApplication::activeWindow() == nullptr &&
           !deadline.hasExpired()) {
      QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    QWidget* target = QApplication::focusWidget();
    if (target == nullptr) target = QApplication::activeWindow();
    ASSERT_NE(target, nullptr) << "no window has the keyboard";
    QTest::keyClick(target, static_cast<Qt::Key>(key), modifiers);
  }
  static void Type(const QString& text) {
    QWidget* target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr) << "no control has the keyboard";
    QTest::keyClicks(target, text);
  }
  // Waits until the window itself has the keyboard. Qt calls a dialog
  // "active" while its parent still has it, before the window manager hands
  // the dialog the keyboard; keys typed then go to the parent.
  static bool HasKeyboard(QWidget* window) {
    return QTest::qWaitFor(
        [window] {
          return window->windowHandle() != nullptr &&
                 QGuiApplication::focusWindow() == window->windowHandle();
        },
        10000);
  }
  // Shows the window as the program does and waits until it has the keyboard.
  static void ShowActive(QWidget* window) {
    window->show();
    window->activateWindow();
    window->raise();
    ASSERT_TRUE(HasKeyboard(window));
  }
  static bool CodeBoxHasFocus(TransactionWindow& window) {
    return QTest::qWaitFor(
        [&window] {
          return QApplication::activeWindow() == &window &&
                 QApplication::focusWidget() == window.code_box();
        },
        5000);
  }

  QtPrompter prompter_qt_;
  std::string clerk_;
};

// Presses the default button of the message box that opens next.
void PressEnterInNextBox() {
  AnswerNextModal([](QWidget* modal) {
    EXPECT_NE(qobject_cast<QMessageBox*>(modal), nullptr);
    QTest::keyClick(modal, Qt::Key_Return);
  });
}

TEST_F(CounterTest, FocusReturnsToTheCodeBoxAfterEveryMessage) {
  TransactionWindow window(folder(), prompter_qt_);
  window.SetLoggedOn(clerk_);
  ShowActive(&window);
  ASSERT_TRUE(CodeBoxHasFocus(window));

  // An unknown code (a balloon, no box), a message (F1 help) and a question
  // (F9 over an unfinished sale).
  Type("NOPE");
  Press(Qt::Key_Return);
  EXPECT_TRUE(CodeBoxHasFocus(window)) << "after an unknown code";
  window.code_box()->clear();
  PressEnterInNextBox();
  Press(Qt::Key_F1);
  EXPECT_TRUE(CodeBoxHasFocus(window)) << "after the help message";

  Type("ABC");
  Press(Qt::Key_Return);
  ASSERT_EQ(window.rows_list()->topLevelItemCount(), 1);
  AnswerNextModal([](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    ASSERT_NE(box, nullptr);
    // The question belongs to the sales screen, not the main window.
    EXPECT_EQ(
        box->parentWidget() != nullptr ? box->parentWidget()->window()->objectName() : QString(),
        "TransactionWindow");
    box->reject();  // keeps the sale
  });
  Press(Qt::Key_F9);
  EXPECT_TRUE(CodeBoxHasFocus(window)) << "after the question";

  // The next scan lands.
  Type("ABD");
  Press(Qt::Key_Return);
  EXPECT_EQ(window.rows_list()->topLevelItemCount(), 2);
  window.screen().Void();
}

TEST_F(CounterTest, FocusReturnsAfterAMessageOfThePaymentDialog) {
  // The offscreen platform does not hand window activation back to a dialog
  // after a box closes; a window manager does.
  if (!UnderWindowManager()) GTEST_SKIP() << "runs in the window-manager child run";
  TransactionWindow window(folder(), prompter_qt_);
  window.SetLoggedOn(clerk_);
  ShowActive(&window);
  Type("ABC");
  Press(Qt::Key_Return);
  bool checked = false;
  AnswerNextModal([&checked](QWidget* modal) {
    auto* dialog = qobject_cast<PaymentDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(HasKeyboard(dialog));
    // A part payment, then Cancel: the question keeps the dialog on "No".
    QTest::keyClicks(dialog->amount_edit(), "5");
    QTest::keyClick(dialog->amount_edit(), Qt::Key_Return);
    AnswerNextModal([](QWidget* box) {
      EXPECT_EQ(box->windowTitle(), "Cancel Payments");
      qobject_cast<QDialog*>(box)->reject();
    });
    dialog->reject();
    checked = QTest::qWaitFor(
        [dialog] {
          return QApplication::activeWindow() == dialog &&
                 QApplication::focusWidget() == dialog->amount_edit();
        },
        5000);
    AnswerNextModal([](QWidget* box) { QTest::keyClick(box, Qt::Key_Return); });
    dialog->reject();
  });
  Press(Qt::Key_F12);
  EXPECT_TRUE(checked) << "the amount box lost the keyboard after a message";
  EXPECT_TRUE(CodeBoxHasFocus(window));
  window.screen().Void();
}

TEST_F(CounterTest, AWholeSaleByKeysFromALoggedOffScreenToTheNextSale) {
  TransactionWindow window(folder(), prompter_qt_);
  ShowActive(&window);
  EXPECT_FALSE(window.code_box()->isEnabled());

  // Ctrl+L logs on: the user is chosen with the arrow keys, the password typed.
  AnswerNextModal([this](QWidget* modal) {
    auto* logon = qobject_cast<LogonDialog*>(modal);
    ASSERT_NE(logon, nullptr);
    ASSERT_TRUE(HasKeyboard(logon));
    logon->user_box()->setCurrentIndex(logon->user_box()->findData(QString::fromStdString(clerk_)));
    QTest::keyClicks(logon->password_box(), "secret");
    logon->logon_button()->click();
  });
  Press(Qt::Key_L, Qt::ControlModifier);
  ASSERT_EQ(window.salesperson_label()->text(), "Sam Clerk");
  ASSERT_TRUE(CodeBoxHasFocus(window));

  Type("ABC");
  Press(Qt::Key_Return);
  // F5 opens the item picker; the search leaves one row and Enter takes it.
  AnswerNextModal([](QWidget* modal) {
    auto* picker = qobject_cast<ItemsWindow*>(modal);
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(WaitForRows(*picker));
    ASSERT_TRUE(HasKeyboard(picker));
    picker->search_edit()->setFocus();
    QTest::keyClicks(picker->search_edit(), "gadg");
    QTest::keyClick(picker->search_edit(), Qt::Key_Return);
  });
  // As a person does, the next key waits for the screen to be back.
  ASSERT_TRUE(HasKeyboard(&window));
  Press(Qt::Key_F5);
  ASSERT_EQ(window.rows_list()->topLevelItemCount(), 2);
  EXPECT_EQ(window.rows_list()->topLevelItem(1)->text(kCodeColumn), "ABD");

  // F12, type the amount, Enter.
  AnswerNextModal([](QWidget* modal) {
    auto* dialog = qobject_cast<PaymentDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    // A window manager activates the dialog a moment after it shows.
    ASSERT_TRUE(HasKeyboard(dialog));
    QTest::keyClicks(QApplication::focusWidget(), "30");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    if (dialog->isVisible()) {
      ADD_FAILURE() << "Enter did not finish the payment";
      dialog->reject();
    }
  });
  ASSERT_TRUE(HasKeyboard(&window));
  Press(Qt::Key_F12);
  const std::string code = window.screen().sale().code;
  ASSERT_FALSE(code.empty());
  EXPECT_TRUE(window.TotalsLines().contains("Change Given|$5.01"));
  Record stored;
  ASSERT_TRUE(stored.Open(folder().transactions_path(), code));
  EXPECT_EQ(GetStatus(stored), kStatusPaid);

  // The next scan starts the next sale; Ctrl+L logs off again.
  ASSERT_TRUE(HasKeyboard(&window));
  ASSERT_TRUE(CodeBoxHasFocus(window));
  Type("ABC");
  Press(Qt::Key_Return);
  EXPECT_EQ(window.windowTitle(), "New Transaction");
  EXPECT_EQ(window.rows_list()->topLevelItemCount(), 1);
  window.screen().Void();
  window.Refresh();
  Press(Qt::Key_L, Qt::ControlModifier);
  EXPECT_EQ(window.salesperson_label()->text(), "");
}

TEST_F(CounterTest, EveryCommandHasAKeyShownInItsTip) {
  TransactionWindow window(folder(), prompter_);
  for (const char* caption :
       {"Add Item", "Select Item", "Manual Item Entry", "Adjust Quantity", "Adjust Discount",
        "Adjust Price", "Delete", "Shipping", "Gift Card", "Select\nCustomer", "Pay...",
        "New Transaction", "Open Draft", "Save As Draft", "Save Edits", "Log On ..."}) {
    QPushButton* button = window.Button(caption);
    ASSERT_NE(button, nullptr) << caption;
    EXPECT_TRUE(button->toolTip().endsWith(")"))
        << caption << ": " << button->toolTip().toStdString();
  }
}

TEST_F(CounterTest, EnterChoosesInThePickers) {
  std::string pat;
  ASSERT_EQ(SaveCustomer(data_folder(), "", {"Pat", "Smith", "", "", ""}, &pat), std::nullopt);
  ASSERT_EQ(SaveCustomer(data_folder(), "", {"Lee", "Jones", "", "", ""}, nullptr), std::nullopt);

  // The customers picker: the current row, chosen from the list.
  CustomersWindow customers(data_folder(), prompter_, CustomersWindow::Mode::kPicker);
  customers.show();
  ASSERT_TRUE(WaitForRows(customers));
  customers.SelectKey(pat);
  customers.list()->setFocus();
  QTest::keyClick(customers.list(), Qt::Key_Return);
  EXPECT_EQ(customers.picked_key(), pat);

  // The items picker: Enter in the search box takes its only row; with
  // several rows and none chosen it does nothing.
  const StaffActor clerk = CurrentStaff(data_folder(), clerk_);
  ItemsWindow items(folder(), clerk, prompter_, ItemsWindow::Mode::kPicker);
  items.show();
  ASSERT_TRUE(WaitForRows(items));
  items.search_edit()->setFocus();
  QTest::keyClicks(items.search_edit(), "ab");
  QTest::keyClick(items.search_edit(), Qt::Key_Return);
  EXPECT_TRUE(items.picked_codes().empty());
  EXPECT_TRUE(items.isVisible());
  QTest::keyClicks(items.search_edit(), "d");
  QTest::keyClick(items.search_edit(), Qt::Key_Return);
  EXPECT_EQ(items.picked_codes(), (std::vector<std::string>{"ABD"}));

  // The items window outside a picker: Enter edits the chosen row.
  const StaffActor admin{clerk_, kAdministratorLevel, true};
  ItemsWindow maintain(folder(), admin, prompter_);
  maintain.show();
  ASSERT_TRUE(WaitForRows(maintain));
  maintain.SelectRows({0});
  maintain.list()->setFocus();
  bool edited = false;
  AnswerNextModal([&edited](QWidget* modal) {
    edited = modal->windowTitle() == "Edit Item";
    qobject_cast<QDialog*>(modal)->reject();
  });
  QTest::keyClick(maintain.list(), Qt::Key_Return);
  EXPECT_TRUE(edited);
}

TEST_F(CounterTest, TheSalesScreenFitsACounterScreenAndRemembersWhereItWas) {
  TransactionWindow window(folder(), prompter_);
  window.SetLoggedOn(clerk_);
  for (const char* code : {"ABC", "ABD"}) {
    window.code_box()->setText(code);
    window.AddItem();
  }
  // A 1024x768 screen less the title bar and a panel.
  EXPECT_LE(window.minimumSizeHint().width(), 1024);
  EXPECT_LE(window.minimumSizeHint().height(), 720);
  window.resize(1024, 720);
  window.show();
  QTest::qWait(20);
  const QRect inside = window.rect();
  for (QWidget* shown :
       {static_cast<QWidget*>(window.Button("Pay...")), window.findChild<QWidget*>("Totals")}) {
    ASSERT_NE(shown, nullptr);
    const QRect at(shown->mapTo(&window, QPoint(0, 0)), shown->size());
    EXPECT_TRUE(inside.contains(at)) << shown->objectName().toStdString();
  }
  MaybeScreenshot(&window, "sales_screen_1024x768");

  // Closed at one place, it opens there again.
  window.move(40, 30);
  window.resize(1010, 700);
  window.screen().Void();
  ASSERT_TRUE(window.close());
  TransactionWindow again(folder(), prompter_);
  again.ShowPlaced();
  EXPECT_EQ(again.size(), QSize(1010, 700));
  again.close();
}

TEST_F(CounterTest, ABalloonTakesNoClickAndGoesAtTheNextKey) {
  TransactionWindow window(folder(), prompter_);
  window.SetLoggedOn(clerk_);
  ShowActive(&window);
  window.code_box()->clear();
  QTest::keyClick(window.code_box(), Qt::Key_Return);  // nothing typed
  ASSERT_TRUE(BalloonShown());
  auto* balloon = window.findChild<QLabel*>("balloon");
  ASSERT_NE(balloon, nullptr);
  EXPECT_TRUE(balloon->testAttribute(Qt::WA_TransparentForMouseEvents));
  // The key that raised it does not take it away; the next one does.
  QTest::qWait(10);
  ASSERT_TRUE(BalloonShown());
  QTest::keyClick(window.code_box(), Qt::Key_A);
  EXPECT_FALSE(BalloonShown());
  EXPECT_EQ(window.code_box()->text(), "a");
}

// --- A scanner and a cashier's keys through the X server ---
// Under the window manager, xdotool types into whatever has the keyboard, 5 ms
// a key as a scanner does; each test then checks the sale as it was stored.

bool HaveXdotool() { return !QStandardPaths::findExecutable("xdotool").isEmpty(); }

class ScannerTest : public CounterTest {
 protected:
  void SetUp() override {
    CounterTest::SetUp();
    if (!UnderWindowManager()) GTEST_SKIP() << "runs in the window-manager child run";
    if (!HaveXdotool()) GTEST_SKIP() << "xdotool is not installed (scripts/setup installs it)";
    testing::AddItem(data_folder(), "1001", "Tea", 250);
    testing::AddItem(data_folder(), "1002", "Scone", 325);
    testing::AllowGiftCards(data_folder());
    ASSERT_TRUE(IssueGiftCard(data_folder(), "G1", 5000));
  }
  // xdotool's arguments run at once; it ends when the last key is sent.
  static void Xdotool(QStringList args) {
    QProcess tool;
    tool.start("xdotool", args);
    ASSERT_TRUE(tool.waitForFinished(20000)) << args.join(' ').toStdString();
  }
  static void XType(const QString& text) { Xdotool({"type", "--delay", "5", text}); }
  static void XKeys(const QStringList& keys) { Xdotool(QStringList{"key", "--delay", "5"} + keys); }
  // The window on screen with the code box ready, as the cashier finds it.
  void Open(TransactionWindow& window) {
    window.SetLoggedOn(clerk_);
    ShowActive(&window);
    ASSERT_TRUE(CodeBoxHasFocus(window));
  }
  static bool RowsBecome(TransactionWindow& window, int count) {
    return QTest::qWaitFor([&] { return window.rows_list()->topLevelItemCount() == count; }, 5000);
  }
  // Pays with F12; `keys` runs in the payment dialog once it has the keyboard.
  void PayByKeys(TransactionWindow& window, const std::function<void(PaymentDialog*)>& keys) {
    AnswerNextModal([keys](QWidget* modal) {
      auto* dialog = qobject_cast<PaymentDialog*>(modal);
      ASSERT_NE(dialog, nullptr);
      ASSERT_TRUE(HasKeyboard(dialog));
      keys(dialog);
      QTest::qWaitFor([dialog] { return !dialog->isVisible(); }, 5000);
    });
    XKeys({"F12"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.screen().sale().code.empty(); }, 15000))
        << "the sale was not stored";
  }
  // Types the gift card's code into "Apply Gift Card" once it has the keyboard.
  static void GiftCodeByKeys(const QString& code) {
    AnswerNextModal([code](QWidget* modal) {
      ASSERT_TRUE(HasKeyboard(modal));
      XType(code);
      XKeys({"Return"});
      QTest::qWaitFor([modal] { return !modal->isVisible(); }, 5000);
    });
  }
  struct StoredSale {
    std::vector<std::pair<std::string, double>> lines;    // code, quantity
    std::vector<std::pair<std::string, Money>> payments;  // method, amount
  };
  StoredSale Stored(const std::string& code) {
    StoredSale sale;
    Record record;
    EXPECT_TRUE(record.Open(folder().transactions_path(), code));
    EXPECT_EQ(GetStatus(record), kStatusPaid);
    for (int i = 0; i < GetItemCount(record); ++i)
      sale.lines.emplace_back(GetItemCode(record, i), GetItemQty(record, i));
    for (int i = 0; i < GetPayCount(record); ++i)
      sale.payments.emplace_back(GetPaymentMethod(record, i), GetAmountTendered(record, i));
    return sale;
  }
  using Lines = std::vector<std::pair<std::string, double>>;
  using Payments = std::vector<std::pair<std::string, Money>>;
};

TEST_F(ScannerTest, AnUnknownCodeDoesNotSwallowTheNextScan) {
  // The desktop's own prompter: a message box here would take the next scan.
  TransactionWindow window(folder(), prompter_qt_);
  Open(window);
  XType("9999\n1002\n");
  ASSERT_TRUE(RowsBecome(window, 1)) << "the scan after the unknown code was lost";
  EXPECT_EQ(LastBalloonText(), "No item with code '9999' could be found in the items list");
  EXPECT_EQ(window.code_box()->text(), "");
  // Another unknown code stays selected, so the next scan replaces it.
  XType("8888\n");
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.code_box()->selectedText() == "8888"; }, 5000));
  XType("1001\n");
  ASSERT_TRUE(RowsBecome(window, 2));
  PayByKeys(window, [](PaymentDialog*) { XKeys({"Return"}); });
  EXPECT_EQ(Stored(window.screen().sale().code).lines, (Lines{{"1002", 1}, {"1001", 1}}));
}

TEST_F(ScannerTest, CodesEndInTabLineFeedOrEitherEnter) {
  TransactionWindow window(folder(), prompter_);
  Open(window);
  XType("1001\t1002\n");
  ASSERT_TRUE(RowsBecome(window, 2)) << "Tab or line feed did not end a code";
  XType("1001");
  XKeys({"KP_Enter"});
  XType("1002");
  XKeys({"Return"});
  XType("1001");
  XKeys({"Linefeed"});
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return window.rows_list()->topLevelItem(0)->text(kQuantityColumn) == "3"; }, 5000));
  PayByKeys(window, [](PaymentDialog*) { XKeys({"Return"}); });
  EXPECT_EQ(Stored(window.screen().sale().code).lines, (Lines{{"1001", 3}, {"1002", 2}}));
}

TEST_F(ScannerTest, GiftCardChosenWithTheArrowsIsTheMethodRecorded) {
  TransactionWindow window(folder(), prompter_);
  Open(window);
  XType("1001\n1002\n");
  ASSERT_TRUE(RowsBecome(window, 2));
  // Back to the method list, down three places from Cash, and Enter: the
  // focus stays in the list all the way.
  PayByKeys(window, [](PaymentDialog* dialog) {
    XKeys({"shift+Tab", "Down", "Down", "Down"});
    QTest::qWaitFor([dialog] { return dialog->session().selected_method() == "Gift Card"; }, 5000);
    EXPECT_EQ(QApplication::focusWidget(), dialog->method_list());
    GiftCodeByKeys("G1");
    XKeys({"Return"});
  });
  EXPECT_EQ(Stored(window.screen().sale().code).payments, (Payments{{"Gift Card", 575}}));
  EXPECT_EQ(GiftCardBalance(data_folder(), "G1"), 5000 - 575);
}

TEST_F(ScannerTest, ASplitOfCashAndAGiftCardIsAmountsMethodsAndEnter) {
  TransactionWindow window(folder(), prompter_);
  Open(window);
  XType("1001\n1002\n");
  ASSERT_TRUE(RowsBecome(window, 2));
  PayByKeys(window, [](PaymentDialog* dialog) {
    XType("2");
    XKeys({"Return"});  // the cash part, without a question
    QTest::qWaitFor([dialog] { return dialog->session().payments().size() == 1; }, 5000);
    GiftCodeByKeys("G1");
    XKeys({"alt+4", "Return"});  // Gift Card for the rest
  });
  EXPECT_EQ(Stored(window.screen().sale().code).payments,
            (Payments{{"Cash", 200}, {"Gift Card", 375}}));
  EXPECT_EQ(GiftCardBalance(data_folder(), "G1"), 5000 - 375);
  EXPECT_TRUE(prompter_.log().empty());
}

// The focus tests, the whole sale by keys and the scanner tests again, in a
// child run of this program on an X server with openbox managing its windows.
TEST(CounterUnderWindowManager, FocusTestsPassUnderOpenbox) {
  if (UnderWindowManager()) GTEST_SKIP() << "this is the child run";
  const QString xvfb = QStandardPaths::findExecutable("Xvfb");
  const QString openbox = QStandardPaths::findExecutable("openbox");
  if (xvfb.isEmpty() || openbox.isEmpty()) {
    GTEST_SKIP() << "Xvfb or openbox is not installed (scripts/setup installs both)";
  }
  QProcess server;
  server.setProgram(xvfb);
  server.setArguments({"-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
  server.start();
  ASSERT_TRUE(server.waitForStarted(10000));
  QByteArray display_number;
  while (!display_number.contains('\n') && server.waitForReadyRead(10000)) {
    display_number += server.readAllStandardOutput();
  }
  ASSERT_FALSE(display_number.trimmed().isEmpty()) << "Xvfb gave no display";
  const QString display = ":" + QString::fromLatin1(display_number.trimmed());

  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("DISPLAY", display);
  QProcess manager;
  manager.setProcessEnvironment(env);
  manager.start(openbox, {"--sm-disable"});
  ASSERT_TRUE(manager.waitForStarted(10000));
  QTest::qWait(500);  // openbox takes over the screen

  QProcess child;
  env.insert("QT_QPA_PLATFORM", "xcb");
  env.insert("ZENTIL_TEST_WINDOW_MANAGER", "1");
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start(QCoreApplication::applicationFilePath(),
              {"--gtest_filter=CounterTest.FocusReturns*:CounterTest.AWholeSale*:ScannerTest.*"});
  ASSERT_TRUE(child.waitForStarted(10000));
  const bool finished = child.waitForFinished(240000);
  const QByteArray output = child.readAll();
  if (!finished) child.kill();
  manager.terminate();
  manager.waitForFinished(5000);
  server.terminate();
  server.waitForFinished(5000);
  ASSERT_TRUE(finished) << output.toStdString();
  EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
  const QByteArray passed = HaveXdotool() ? "[  PASSED  ] 7 tests" : "[  PASSED  ] 3 tests";
  EXPECT_TRUE(output.contains(passed)) << output.toStdString();
}

}  // namespace
}  // namespace zentil::testing
