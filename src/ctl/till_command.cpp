/*
 * Drives a till from a script: one command per input line, acting on the same sale, refund and
 * payment screens as the desktop windows. RunTill takes the password from the environment or a
 * descriptor, checks the folder, recovers interrupted sales and logs on, then passes each line to
 * Till::Run and calls Finish when input ends. Till::Run sends "answer" and "show" straight
 * through; the payment commands only run while a PaymentSession is open, and every other command
 * is refused while one is open. TillPrompter prints each question as one line and answers it from
 * the queued answers, so no dialog waits for a person. The exit code is 1 if any line was refused.
 */
#include "ctl/till_command.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <deque>
#include <memory>
#include <optional>

#include "catalogue/gift_card.h"
#include "catalogue/item_forms.h"
#include "catalogue/item_record.h"
#include "closing/drawer_events.h"
#include "ctl/ctl_commands.h"
#include "money/business.h"
#include "money/number_format.h"
#include "money/tax_settings.h"
#include "people/customer.h"
#include "people/staff.h"
#include "platform/prompter.h"
#include "platform/text.h"
#include "sales/payment.h"
#include "sales/pending_payment.h"
#include "sales/refund_screen.h"
#include "sales/sale_screen.h"

namespace zentil {
namespace {

// Read once at startup and then removed from the environment.
constexpr char kTillPasswordVariable[] = "ZENTIL_TILL_PASSWORD";

// Printed for an unknown argument or when --staff is missing.
constexpr char kTillUsage[] =
    "usage: zentilctl [--folder DIR] till --staff KEY [--password-fd N]\n"
    "the salesperson's password is read from descriptor N up to the first line end,\n"
    "or taken from the environment variable ZENTIL_TILL_PASSWORD; never from the\n"
    "command line, which every user of the computer can read\n"
    "reads one command a line from standard input:\n"
    "  add CODE | manual CODE;DESCRIPTION;QTY;UNIT VALUE;DISCOUNT;TAX NAME\n"
    "  qty ROW TEXT | discount ROW TEXT | price ROW TEXT | delete ROW...\n"
    "  shipping TEXT | customer KEY | giftcard issue CODE AMOUNT | giftcard balance CODE\n"
    "  pay | method NAME | tender METHOD AMOUNT [REF] | remove N | record | cancel\n"
    "  draft | open-draft CODE | new | logoff | logon KEY [PASSWORD] | show\n"
    "  paid-in AMOUNT REASON | paid-out AMOUNT REASON | no-sale REASON (the drawer)\n"
    "  answer BUTTON TEXT (for the next question; one left unanswered is closed: no)\n"
    "refunds, rung up as in the refunds window (rows counted from 1):\n"
    "  refund sale CODE | refund browse CODE | refund select CODE ROW...\n"
    "    (browse lists the sale's rows, its shipping last; select takes those rows, the\n"
    "    shipping by its number or the word shipping)\n"
    "  refund item CODE... | refund manual CODE;DESCRIPTION;QTY;UNIT VALUE;DISCOUNT;TAX NAME\n"
    "  refund qty ROW TEXT | refund price ROW TEXT | refund delete ROW | refund show\n"
    "  refund process (then method, tender, remove, record, cancel) | refund new\n";

// Prompt texts may hold line breaks; each prompt stays on one output line.
std::string OneLine(const std::string& text) {
  // A break becomes two characters, a backslash and a letter; tabs and every other character pass
  // through unchanged.
  std::string line;
  for (char c : text) {
    if (c == '\r') {
      line += "\\r";
    } else if (c == '\n') {
      line += "\\n";
    } else {
      line += c;
    }
  }
  return line;
}

// Splits off the first word of `text`; `rest` gets what follows, trimmed.
std::string FirstWord(const std::string& text, std::string* rest) {
  // Trimming first means leading blanks never give an empty word: "  qty 2  5 " gives "qty" with
  // rest "2  5", keeping the inner spaces.
  std::string trimmed = Trim(text);
  size_t space = trimmed.find_first_of(" \t");
  if (space == std::string::npos) {
    // Callers that only want the first word pass null for `rest`.
    if (rest != nullptr) rest->clear();
    return trimmed;
  }
  if (rest != nullptr) *rest = Trim(trimmed.substr(space + 1));
  return trimmed.substr(0, space);
}

// A 1-based row or payment number; nullopt when it is not one.
std::optional<size_t> Number(const std::string& word) {
  // Only digits pass, so "-1", "+2" and "1.5" are not numbers.
  if (word.empty() || word.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  unsigned long value = std::strtoul(word.c_str(), nullptr, 10);
  // Rows are counted from 1, so "0" is refused and "3" becomes index 2.
  if (value == 0) return std::nullopt;
  return static_cast<size_t>(value - 1);
}

// Prints questions and messages; answers questions from the queued answers.
class TillPrompter : public Prompter {
 public:
  TillPrompter(std::FILE* out, std::FILE* err) : out_(out), err_(err) {}
  // Answers are used in order, one for each later question, whichever question it is.
  void QueueAnswer(const std::string& button) { answers_.push_back(button); }

  int Ask(const std::string& title, const std::string& text,
          const std::vector<std::string>& buttons, PromptIcon) override {
    std::string line = "? " + title + " | " + OneLine(text);
    for (const std::string& button : buttons) line += " | " + button;
    std::fprintf(out_, "%s\n", line.c_str());
    // With no queued answer, -1 is returned, which stands for a closed dialog.
    if (answers_.empty()) return -1;
    std::string answer = answers_.front();
    answers_.pop_front();
    // The match is exact, case included; an answer that matches no button is still used up.
    for (size_t i = 0; i < buttons.size(); ++i) {
      if (buttons[i] == answer) return static_cast<int>(i);
    }
    std::fprintf(err_, "zentilctl: till: \"%s\" is not a button of that question\n",
                 answer.c_str());
    return -1;
  }
  void Tell(const std::string& title, const std::string& text, PromptIcon) override {
    std::fprintf(out_, "! %s | %s\n", title.c_str(), OneLine(text).c_str());
  }

 private:
  std::FILE* out_;
  std::FILE* err_;
  std::deque<std::string> answers_;
};

class Till {
 public:
  // prompter_ is declared before screen_, so it is built first and screen_ receives a constructed
  // prompter.
  Till(const Business& folder, std::FILE* out, std::FILE* err)
      : folder_(folder), out_(out), err_(err), prompter_(out, err), screen_(folder, prompter_) {}

  bool LogOn(const std::string& key, const std::string& password) {
    // A refused logon is printed as a "> " field line.
    if (std::optional<FieldError> error = screen_.LogOn(key, password)) {
      Field(*error);
      return false;
    }
    return true;
  }

  // Runs one line; false when it was not understood or not possible now.
  bool Run(const std::string& line) {
    std::string rest;
    std::string command = FirstWord(line, &rest);
    // Blank lines and lines starting with # count as understood.
    if (command.empty() || command[0] == '#') return true;
    // The answer is queued before the command whose question it answers, so scripts put "answer"
    // lines ahead of it.
    if (command == "answer") {
      prompter_.QueueAnswer(rest);
      return true;
    }
    if (command == "show") {
      Show();
      return true;
    }
    // "refund show" is checked before the payment gate, so it still works while a refund is being
    // paid.
    if (command == "refund" && FirstWord(rest, nullptr) == "show") return Refund(rest);
    static const char* const kPaymentCommands[] = {"method", "tender", "remove", "record",
                                                   "cancel"};
    bool payment_command = false;
    for (const char* name : kPaymentCommands) payment_command = payment_command || command == name;
    if (payment_command) {
      // Outside a payment these words are refused, never passed to the sale screen.
      if (!session_) return Refuse("\"" + command + "\" needs an open payment (pay)");
      return RunPayment(command, rest);
    }
    // While a payment is open, only the payment commands, "answer", "show" and "refund show" get
    // through.
    if (session_) return Refuse("the payment is open: record or cancel it first");
    return RunScreen(command, rest);
  }

  // End of input: an open payment gives its gift-card money back, and an
  // unfinished sale is voided as the desktop does on closing, except that
  // nobody chose to void a sale opened from a draft: its draft stays.
  void Finish() {
    // The session is abandoned before the screen is set aside.
    if (session_) {
      session_->Abandon();
      CloseSession();
    }
    screen_.SetAside();
  }

 private:
  void CloseSession() {
    // The flag is cleared together with the session, so a later sale payment is not taken for a
    // refund.
    session_.reset();
    session_is_refund_ = false;
  }

  // Returning false makes the line count as not understood, which turns the exit code into 1.
  bool Refuse(const std::string& why) {
    std::fprintf(err_, "zentilctl: till: %s\n", why.c_str());
    return false;
  }
  void Field(const FieldError& error) {
    std::fprintf(out_, "> %s\n", OneLine(error.message).c_str());
  }
  // A rejected value is an ordinary answer: it is printed with "> " but still counts as
  // understood.
  bool Report(const std::optional<FieldError>& error) {
    if (error) Field(*error);
    return true;
  }

  std::optional<size_t> Row(const std::string& word) {
    std::optional<size_t> row = Number(word);
    // Checked against the current sale: with 2 lines, "3" gives index 2, which is not below 2, so
    // it is refused.
    if (!row || *row >= screen_.sale().lines.size()) return std::nullopt;
    return row;
  }

  bool RunScreen(const std::string& command, const std::string& rest) {
    SaleCommands can = screen_.Commands();
    auto unavailable = [&] { return Refuse("\"" + command + "\" is not available now"); };
    if (command == "add") {
      if (!can.add_item) return unavailable();
      return Report(screen_.AddItemByCode(rest));
    }
    if (command == "manual") return Manual(rest, can);
    if (command == "qty" || command == "discount" || command == "price") {
      std::string text;
      std::optional<size_t> row = Row(FirstWord(rest, &text));
      if (!row) return Refuse("no row \"" + FirstWord(rest, nullptr) + "\"");
      // The row is selected before the adjustment, as the screen has it when a user picks a row.
      screen_.SelectRows({*row});
      AdjustKind kind = command == "qty"        ? AdjustKind::kQuantity
                        : command == "discount" ? AdjustKind::kDiscount
                                                : AdjustKind::kPrice;
      if (kind == AdjustKind::kPrice && !can.adjust_price_shown) return unavailable();
      std::optional<AdjustValues> values = screen_.BeginAdjust(kind, *row);
      // No values means no adjustment now; the line still counts as understood.
      if (!values) return true;
      if (kind == AdjustKind::kQuantity) return Report(screen_.AdjustQuantity(*row, text));
      if (kind == AdjustKind::kDiscount) {
        return Report(screen_.AdjustDiscount(*row, values->description, text));
      }
      return Report(screen_.AdjustPrice(*row, values->description, text));
    }
    if (command == "delete") {
      std::vector<size_t> rows;
      std::string words = rest;
      // Every word must be a row before anything is selected or deleted: with 2 rows, "delete 1 9"
      // is refused and row 1 stays.
      while (!words.empty()) {
        std::string word = FirstWord(words, &words);
        std::optional<size_t> row = Row(word);
        if (!row) return Refuse("no row \"" + word + "\"");
        rows.push_back(*row);
      }
      if (rows.empty()) return Refuse("delete needs ROW");
      screen_.SelectRows(rows);
      screen_.DeleteRows(rows);
      return true;
    }
    if (command == "shipping") {
      if (!can.shipping) return unavailable();
      return Report(screen_.SetShipping(rest));
    }
    if (command == "customer") {
      if (!can.select_customer) return unavailable();
      if (!screen_.SelectCustomer(rest)) return Refuse("no customer \"" + rest + "\"");
      return true;
    }
    if (command == "giftcard") return GiftCard(rest, can);
    if (command == "refund") return Refund(rest);
    if (command == "pay") {
      if (!can.pay) return unavailable();
      session_ = std::make_unique<PaymentSession>(
          screen_.BeginPayment(nullptr, [this]() { return TakeGiftCardCode(); }));
      return true;
    }
    if (command == "draft") {
      if (!can.save_as_draft) return unavailable();
      screen_.SaveAsDraft();
      return true;
    }
    if (command == "open-draft") {
      if (!can.open_draft) return unavailable();
      // This check may ask a question answered from the queue; declining counts as understood.
      if (!screen_.ConfirmOpenDraft()) return true;
      if (!screen_.OpenDraft(rest)) return Refuse("draft \"" + rest + "\" not opened");
      return true;
    }
    if (command == "new") {
      screen_.NewTransaction();
      return true;
    }
    if (command == "logoff") {
      if (!can.log_off) return unavailable();
      screen_.LogOff();
      return true;
    }
    if (command == "paid-in" || command == "paid-out" || command == "no-sale") {
      if (!can.drawer_events) return unavailable();
      return DrawerEvent(command, rest);
    }
    if (command == "logon") {
      std::string password;
      std::string key = FirstWord(rest, &password);
      // A refused logon is reported as a field line by LogOn and is not counted as a failure.
      LogOn(key, password);
      return true;
    }
    return Refuse("unknown command \"" + command + "\"");
  }

  // paid-in AMOUNT REASON, paid-out AMOUNT REASON, no-sale REASON.
  bool DrawerEvent(const std::string& command, const std::string& rest) {
    DrawerEventKind kind = command == "paid-in"    ? DrawerEventKind::kPaidIn
                           : command == "paid-out" ? DrawerEventKind::kPaidOut
                                                   : DrawerEventKind::kNoSale;
    std::string reason = rest;
    Money amount = 0;
    if (kind != DrawerEventKind::kNoSale) {
      // The first word is the amount and the rest is the reason: "paid-in 5.00 float top-up" gives
      // "5.00" and "float top-up". For no-sale, the whole rest is the reason.
      amount = ParseMoney(folder_.currency(), FirstWord(rest, &reason));
    }
    DrawerEventResult result =
        RecordDrawerEvent(folder_, kind, amount, reason, screen_.salesperson_key());
    // An event that was not stored is reported as a field line and still counts as understood.
    if (!result.stored) {
      std::fprintf(out_, "> %s\n", OneLine(result.message).c_str());
      return true;
    }
    std::fprintf(out_, "%s %s\n", DrawerEventTitle(kind),
                 kind == DrawerEventKind::kNoSale
                     ? reason.c_str()
                     : FormatMoney(folder_.currency(), amount).c_str());
    // A stored event can carry a notice, printed as a "!" line.
    if (!result.message.empty()) std::fprintf(out_, "! %s\n", OneLine(result.message).c_str());
    return true;
  }

  bool Manual(const std::string& rest, const SaleCommands& can) {
    if (!can.add_item) return Refuse("\"manual\" is not available now");
    ManualItemForm form;
    if (!ManualForm(rest, &form)) return false;
    return Report(screen_.AddManualItem(form));
  }

  // CODE;DESCRIPTION;QTY;UNIT VALUE;DISCOUNT;TAX NAME as the manual item
  // dialog's fields. False (after saying why) for a tax the business lacks.
  bool ManualForm(const std::string& rest, ManualItemForm* out) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
      // Splits on every semicolon; the resize below pads missing fields with empty text and drops
      // any after the sixth, e.g. "A1;Widget;2" leaves the value, discount and tax empty.
      size_t semi = rest.find(';', start);
      parts.push_back(
          rest.substr(start, semi == std::string::npos ? std::string::npos : semi - start));
      if (semi == std::string::npos) break;
      start = semi + 1;
    }
    parts.resize(6);
    ManualItemForm form;
    form.code = parts[0];
    form.description = parts[1];
    form.quantity_text = parts[2];
    form.value_text = parts[3];
    form.discount_text = parts[4];
    std::string tax_name = Trim(parts[5]);
    if (!tax_name.empty()) {
      std::vector<std::string> choices = TaxChoices(LoadTaxSettings(folder_.path()));
      int index = -1;
      for (size_t i = 0; i < choices.size(); ++i) {
        // The tax index is the name's position in TaxChoices; if a name appears twice, the last
        // one wins.
        if (choices[i] == tax_name) index = static_cast<int>(i);
      }
      if (index < 0) return Refuse("no tax \"" + tax_name + "\"");
      form.tax_index = index;
    }
    *out = form;
    return true;
  }

  // The refunds window: one refund at a time, kept until "refund new".
  bool Refund(const std::string& rest) {
    std::string args;
    std::string what = FirstWord(rest, &args);
    const int level = screen_.privilege_level();
    if (level != kSalespersonLevel && level != kAdministratorLevel) {
      return Refuse("\"refund\" needs a salesperson logged on");
    }
    // Created at the first refund command and kept for the rest of the run; the salesperson is
    // reset each time because "logon" can change who it is.
    if (!refund_) refund_ = std::make_unique<RefundScreen>(folder_, prompter_);
    refund_->SetSalesperson(screen_.salesperson_key());
    RefundScreen& refund = *refund_;
    if (what == "show") {
      ShowRefund();
      return true;
    }
    if (what == "browse") {
      BrowseSale browse;
      if (!LoadBrowseSale(folder_, args, &browse)) return Refuse("no sale \"" + args + "\"");
      PrintRows("browse", browse.rows);
      return true;
    }
    if (what == "new") {
      refund.ClearRefund();
      return true;
    }
    // An unknown word is refused before the editable check, so it gets the list of words.
    const bool known = what == "sale" || what == "select" || what == "item" || what == "manual" ||
                       what == "qty" || what == "price" || what == "delete" || what == "process";
    if (!known) {
      return Refuse(
          "refund takes sale, browse, select, item, manual, qty, price, delete, show, process or "
          "new");
    }
    // Once processed, only show, browse and new are accepted until "refund new".
    if (!refund.editable()) {
      return Refuse("the refund is processed: start another with \"refund new\"");
    }
    if (what == "sale") return Report(refund.AddTransaction(args));
    if (what == "select") {
      std::string words;
      const std::string code = FirstWord(args, &words);
      BrowseSale browse;
      if (!LoadBrowseSale(folder_, code, &browse)) return Refuse("no sale \"" + code + "\"");
      std::vector<size_t> selected;
      while (!words.empty()) {
        std::string word = FirstWord(words, &words);
        std::optional<size_t> row = Number(word);
        // The shipping row follows the sale's lines: with 3 lines, "shipping" is index 3, the same
        // as typing 4.
        if (word == "shipping" && browse.has_shipping_row) row = browse.sale.lines.size();
        // Checked against the browse rows, which include the shipping row when there is one.
        if (!row || *row >= browse.rows.size()) return Refuse("no row \"" + word + "\"");
        selected.push_back(*row);
      }
      // ConfirmBrowse may ask a question; a refusal still counts as understood.
      if (refund.ConfirmBrowse()) refund.RefundSelected(browse, selected);
      return true;
    }
    if (what == "item") {
      std::vector<std::string> codes;
      std::string words = args;
      while (!words.empty()) {
        std::string code = FirstWord(words, &words);
        // Every code is checked before any is added, so one unknown code adds none.
        ItemRecord item;
        if (!LoadItem(folder_.path(), code, &item)) return Refuse("no item \"" + code + "\"");
        codes.push_back(code);
      }
      if (codes.empty()) return Refuse("refund item needs CODE");
      refund.AddCatalogueItems(codes);
      return true;
    }
    if (what == "manual") {
      ManualItemForm form;
      if (!ManualForm(args, &form)) return false;
      return Report(refund.AddManualItem(form));
    }
    if (what == "process") {
      if (!refund.CanProcess()) return Refuse("\"refund process\" needs a row");
      session_ = std::make_unique<PaymentSession>(
          refund.BeginProcess(nullptr, [this]() { return TakeGiftCardCode(); }));
      session_is_refund_ = true;
      return true;
    }
    // qty, price, delete
    std::string text;
    const std::string word = FirstWord(args, &text);
    std::optional<size_t> row = Number(word);
    // Row numbers here count the refund's own lines, not the sale's.
    if (!row || *row >= refund.refund().lines.size()) return Refuse("no row \"" + word + "\"");
    if (what == "delete") {
      refund.DeleteRow(*row);
      return true;
    }
    const RefundAdjustKind kind =
        what == "qty" ? RefundAdjustKind::kQuantity : RefundAdjustKind::kUnitValue;
    // When BeginAdjust declines, nothing is changed and the line counts as understood.
    if (!refund.BeginAdjust(kind, *row)) return true;
    return Report(kind == RefundAdjustKind::kQuantity ? refund.AdjustQuantity(*row, text)
                                                      : refund.AdjustUnitValue(*row, text));
  }

  bool GiftCard(const std::string& rest, const SaleCommands& can) {
    std::string args;
    std::string what = FirstWord(rest, &args);
    if (what == "issue") {
      if (!can.gift_card) return Refuse("\"giftcard issue\" is not available now");
      GiftCardIssueForm form;
      form.code = FirstWord(args, &form.amount_text);
      return Report(screen_.IssueGiftCard(form));
    }
    if (what == "balance") {
      if (!can.gift_card_shown) return Refuse("\"giftcard balance\" is not available now");
      std::string result;
      if (std::optional<FieldError> error = screen_.CheckGiftCardBalance(args, &result)) {
        return Report(error);
      }
      std::fprintf(out_, "%s\n", result.c_str());
      return true;
    }
    return Refuse("giftcard takes issue or balance");
  }

  std::optional<std::string> TakeGiftCardCode() {
    // A moved-from optional still holds a value, so the reset makes each code usable only once.
    std::optional<std::string> code = std::move(gift_card_code_);
    gift_card_code_.reset();
    return code;
  }

  bool RunPayment(const std::string& command, const std::string& rest) {
    if (command == "method") {
      if (!session_->SelectMethod(rest)) return Refuse("no payment method \"" + rest + "\"");
      return true;
    }
    if (command == "tender") {
      // Method names may hold spaces ("Gift Card"): the longest offered name
      // that the line starts with wins.
      std::string method;
      // Longest match wins: with "Gift" and "Gift Card" offered, "Gift Card 10" picks "Gift Card",
      // even though "Gift" followed by a space also matches.
      for (const std::string& offered : session_->methods()) {
        if (rest.size() > offered.size() && rest.compare(0, offered.size(), offered) == 0 &&
            (rest[offered.size()] == ' ' || rest[offered.size()] == '\t') &&
            offered.size() > method.size()) {
          method = offered;
        }
      }
      if (method.empty()) return Refuse("tender needs an offered METHOD and AMOUNT");
      std::string reference;
      // The first word after the method is the amount, and the rest is the reference.
      std::string amount = FirstWord(rest.substr(method.size()), &reference);
      // The code is held for the callback while AddPayment runs and cleared afterwards, so it
      // cannot answer a later dialog.
      if (method == kGiftCardMethodName) {
        // The reference answers the "Apply Gift Card" dialog.
        gift_card_code_ = reference;
        reference.clear();
      }
      std::optional<FieldError> error = session_->AddPayment(method, amount, reference);
      gift_card_code_.reset();
      return Report(error);
    }
    if (command == "remove") {
      std::optional<size_t> index = Number(rest);
      // Payments are numbered from 1, like rows.
      if (!index || *index >= session_->payments().size()) {
        return Refuse("no payment \"" + rest + "\"");
      }
      session_->RemovePayment(*index);
      return true;
    }
    if (command == "record") {
      // The session can stay open after Confirm; only a closed one goes on to complete.
      ConfirmResult result = session_->Confirm();
      Report(result.error);
      if (!result.closed) return true;
      PaymentOutcome outcome = session_->Outcome();
      // Read before CloseSession clears it.
      const bool refund = session_is_refund_;
      CloseSession();
      // A sale or refund that could not be stored is reported through the
      // prompter.
      return refund ? refund_->CompleteProcess(outcome) : screen_.CompletePayment(outcome);
    }
    // cancel
    if (session_->Cancel()) CloseSession();
    return true;
  }

  void Show() {
    std::fprintf(out_, "title\t%s\n", screen_.Title().c_str());
    std::fprintf(out_, "salesperson\t%s\n", screen_.salesperson_name().c_str());
    if (std::optional<Customer> customer = screen_.CustomerDetails()) {
      std::fprintf(out_, "customer\t%s %s\n", customer->first_name.c_str(),
                   customer->last_name.c_str());
    }
    PrintRows("row", screen_.Rows());
    PrintPanel(screen_.TotalsRows(), screen_.PaymentRows());
    // The open payment is listed with the sale only when it pays the sale.
    if (session_ && !session_is_refund_) ShowSession();
  }

  void ShowRefund() {
    std::fprintf(out_, "title\t%s\n", refund_->Title().c_str());
    std::fprintf(out_, "salesperson\t%s\n", refund_->salesperson_name().c_str());
    if (!refund_->bound_sale().empty()) {
      std::fprintf(out_, "sale\t%s\n", refund_->bound_sale().c_str());
    }
    PrintRows("row", refund_->Rows());
    PrintPanel(refund_->TotalsRows(), refund_->PaymentRows());
    if (session_ && session_is_refund_) ShowSession();
  }

  void PrintRows(const char* caption, const std::vector<SaleRow>& rows) {
    for (size_t i = 0; i < rows.size(); ++i) {
      // Rows are printed numbered from 1, the same numbers the commands take.
      std::string line = caption + ("\t" + std::to_string(i + 1));
      for (const std::string& column : rows[i].columns) line += "\t" + column;
      std::fprintf(out_, "%s\n", line.c_str());
    }
  }

  void PrintPanel(const std::vector<PanelRow>& totals, const std::vector<PanelRow>& payments) {
    for (const PanelRow& row : totals) {
      std::fprintf(out_, "total\t%s\t%s\n", row.caption.c_str(), row.amount.c_str());
    }
    for (const PanelRow& row : payments) {
      std::fprintf(out_, "payment\t%s\t%s\n", row.caption.c_str(), row.amount.c_str());
    }
  }

  void ShowSession() {
    for (const PaymentRow& row : session_->PaymentRows()) {
      std::fprintf(out_, "tendered\t%s\t%s\n", row.method_text.c_str(), row.amount_text.c_str());
    }
    // "due" is what remains, and "suggested" is the amount offered for the selected method.
    std::fprintf(out_, "due\t%s\n", session_->MoneyText(session_->remaining()).c_str());
    std::fprintf(out_, "method\t%s\n", session_->selected_method().c_str());
    std::fprintf(
        out_, "suggested\t%s\n",
        session_->MoneyText(session_->SuggestedAmount(session_->selected_method())).c_str());
  }

  // A reference: the Business must outlive the Till, as the local in RunTill does.
  const Business& folder_;
  std::FILE* out_;
  std::FILE* err_;
  TillPrompter prompter_;
  SaleScreen screen_;
  std::unique_ptr<RefundScreen> refund_;
  std::unique_ptr<PaymentSession> session_;
  // The open payment pays out the refund rather than taking the sale's.
  bool session_is_refund_ = false;
  std::optional<std::string> gift_card_code_;
};

// True when anything was read, so a last line without a line end is still returned; a lone "\n"
// gives true with an empty line.
bool ReadLine(std::FILE* in, std::string* line) {
  line->clear();
  int c;
  bool any = false;
  while ((c = std::fgetc(in)) != EOF) {
    any = true;
    if (c == '\n') return true;
    line->push_back(static_cast<char>(c));
  }
  return any;
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Reads the password from an open descriptor: its first line, without the
// line end. The descriptor is closed afterwards.
bool ReadPasswordFd(const std::string& number, std::string* password) {
  char* end = nullptr;
  long fd = std::strtol(number.c_str(), &end, 10);
  // Rejects "", "3x", negative numbers and values too large for an int.
  if (number.empty() || *end != '\0' || fd < 0 || fd > INT_MAX) return false;
  password->clear();
  char c;
  for (;;) {
    ssize_t got = read(static_cast<int>(fd), &c, 1);
    // A read interrupted by a signal is retried.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    // Reading one byte at a time stops exactly at the line end, leaving the rest of the descriptor
    // unread.
    if (got == 0 || c == '\n') break;
    password->push_back(c);
  }
  // Drops the carriage return of a CRLF line end.
  if (!password->empty() && password->back() == '\r') password->pop_back();
  close(static_cast<int>(fd));
  return true;
}

}  // namespace

int RunTill(const std::vector<std::string>& args, const std::string& folder_path, std::FILE* in,
            std::FILE* out, std::FILE* err) {
  std::string staff;
  std::string password;
  // Read before the arguments, so a later --password-fd replaces it.
  if (const char* from_env = std::getenv(kTillPasswordVariable)) {
    password = from_env;
    unsetenv(kTillPasswordVariable);  // not handed on to anything started later
  }
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--staff" && i + 1 < args.size()) {
      staff = args[++i];
    } else if (args[i] == "--password-fd" && i + 1 < args.size()) {
      if (!ReadPasswordFd(args[++i], &password)) {
        std::fprintf(err, "zentilctl: cannot read the password from descriptor \"%s\"\n",
                     args[i].c_str());
        return 2;
      }
    } else if (args[i] == "--password") {
      std::fputs(
          "zentilctl: a password on the command line is visible to every user; use "
          "--password-fd N or ZENTIL_TILL_PASSWORD\n",
          err);
      return 2;
    } else {
      std::fputs(kTillUsage, err);
      return 2;
    }
  }
  if (staff.empty()) {
    std::fputs(kTillUsage, err);
    return 2;
  }
  // With no --folder, the active business folder is used.
  std::string path = folder_path.empty() ? ActiveBusinessFolder() : folder_path;
  if (!IsDirectory(path)) {
    std::fprintf(err, "zentilctl: no data folder at \"%s\"\n", path.c_str());
    return 1;
  }
  Business folder(path);
  // Interrupted sales are recovered before anyone logs on.
  RecoverInterruptedSales(folder);
  Till till(folder, out, err);
  // The reason has already been printed as a field line; no input is read.
  if (!till.LogOn(staff, password)) {
    std::fflush(out);
    return 1;
  }
  bool all_understood = true;
  std::string line;
  while (ReadLine(in, &line)) {
    // A CR is stripped from each line, so scripts with CRLF line ends work.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Run is called first, so every line runs even after an earlier refusal; with the operands
    // swapped, short-circuiting would skip it.
    all_understood = till.Run(line) && all_understood;
    std::fflush(out);
  }
  // Called even when the input is empty, so an open payment or unfinished sale is always dealt
  // with.
  till.Finish();
  std::fflush(out);
  return all_understood ? 0 : 1;
}

}  // namespace zentil
