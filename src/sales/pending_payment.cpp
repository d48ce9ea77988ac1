#include "sales/pending_payment.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <mutex>
#include <random>
#include <sstream>
#include <vector>

#include "catalogue/gift_card.h"
#include "journal/journal.h"
#include "log/activity_log.h"
#include "money/currency_format.h"
#include "money/number_format.h"
#include "sales/sale_follow_up.h"
#include "sales/transaction_record.h"
#include "sales/transaction_store.h"
#include "store/record.h"
#include "store/record_enumerator.h"
#include "store/table.h"

namespace zentil {
namespace {

constexpr char kHostField[] = "Host";
constexpr char kPidField[] = "Pid";
constexpr char kStartedField[] = "ProcessStart";
constexpr char kCardCountField[] = "CardCount";
constexpr char kCardFormat[] = "Card%d";
constexpr char kSaleField[] = "Sale";

std::string Table(const std::string& folder) { return TablePath(folder, kPendingPaymentsTable); }

std::string HostName() {
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0) return "";
  return name;
}

// The start time of a process in clock ticks since boot, "" when it is gone.
// With the pid it names one process even after the pid is reused.
std::string ProcessStart(long pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  size_t paren = text.rfind(')');
  if (paren == std::string::npos) return "";
  std::istringstream fields(text.substr(paren + 2));
  std::string field;
  // Field 22 (starttime); fields 3.. follow the command name.
  for (int i = 3; i <= 22 && (fields >> field); ++i) {
  }
  return field;
}

std::string CardField(int i) {
  char name[32];
  std::snprintf(name, sizeof name, kCardFormat, i + 1);
  return name;
}

std::vector<std::string> CardsOf(const Record& record) {
  std::vector<std::string> cards;
  int count = record.GetInt(kCardCountField, 0);
  for (int i = 0; i < count && i < 1000; ++i) cards.push_back(record.GetText(CardField(i)));
  return cards;
}

bool Write(const std::string& folder, const std::string& token,
           const std::function<void(Record&)>& change) {
  if (!IsValidKey(token)) return false;
  Record record;
  record.OpenOrNew(Table(folder), token);
  if (!record.Has(kPidField)) {
    record.SetText(kHostField, HostName());
    record.SetText(kPidField, std::to_string(getpid()));
    record.SetText(kStartedField, ProcessStart(getpid()));
  }
  change(record);
  return record.Flush().ok();
}

// Whether the sale the record names was stored with this payment.
bool SaleArrived(const std::string& folder, const Record& record, const std::string& token) {
  const std::string sale_code = record.GetText(kSaleField);
  Record sale;
  return !sale_code.empty() && IsValidKey(sale_code) &&
         sale.Open(TablePath(folder, kTransactionsTable), sale_code) &&
         sale.GetText(kPaymentTokenField) == token;
}

}  // namespace

std::string NewPaymentToken() {
  static std::mutex mutex;
  static std::mt19937_64 random{std::random_device{}()};
  std::lock_guard<std::mutex> lock(mutex);
  char token[40];
  std::snprintf(token, sizeof token, "%016llx%08lx", static_cast<unsigned long long>(random()),
                static_cast<unsigned long>(getpid()));
  return token;
}

bool NotePendingCard(const std::string& folder, const std::string& token, const std::string& card) {
  return Write(folder, token, [&card](Record& record) {
    for (const std::string& listed : CardsOf(record)) {
      if (listed == card) return;
    }
    int count = record.GetInt(kCardCountField, 0);
    record.SetText(CardField(count), card);
    record.SetInt(kCardCountField, count + 1);
  });
}

bool NotePendingSale(const std::string& folder, const std::string& token,
                     const std::string& sale_code) {
  return Write(folder, token,
               [&sale_code](Record& record) { record.SetText(kSaleField, sale_code); });
}

void FinishPendingPayment(const std::string& folder, const std::string& token, bool stored) {
  if (!IsValidKey(token)) return;
  Record record;
  if (!record.Open(Table(folder), token)) return;
  // A sale that is there was stored, whatever its writer was told: its
  // cards keep what they paid.
  if (!stored) stored = SaleArrived(folder, record, token);
  // A hold that cannot be released now stays with the record for the next
  // recovery; a record whose holds all ended goes.
  bool all_released = true;
  for (const std::string& card : CardsOf(record)) {
    ReleaseGiftCardHold(folder, card, token, !stored);
    Record check;
    if (check.Open(TablePath(folder, kGiftCardsTable), card) && check.Has("Hold-" + token)) {
      all_released = false;
    }
  }
  record.Close();
  if (all_released) Record::Remove(Table(folder), token);
}

int RecoverPendingPayments(const Business& folder) {
  std::string table = Table(folder.path());
  std::vector<std::pair<std::string, std::vector<RecordField>>> found;
  {
    Record record;
    RecordEnumerator walk(table, record);
    while (walk.Next()) {
      std::vector<RecordField> fields;
      for (auto& [name, value] : record.Fields()) fields.push_back({name, value, false, false});
      found.emplace_back(record.key(), std::move(fields));
    }
  }
  const std::string host = HostName();
  int settled = 0;
  for (auto& [token, fields] : found) {
    Record record;
    record.LoadFields(std::move(fields));
    // Only a process of this machine can be seen to be gone.
    if (record.GetText(kHostField) != host) continue;
    long pid = std::atol(record.GetText(kPidField).c_str());
    std::string started = record.GetText(kStartedField);
    if (pid > 0 && (kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM) &&
        ProcessStart(pid) == started) {
      continue;
    }
    bool arrived = SaleArrived(folder.path(), record, token);
    for (const std::string& card : CardsOf(record)) {
      Money given = ReleaseGiftCardHold(folder.path(), card, token, !arrived);
      if (given > 0) {
        WriteLog("Gift card payment of a sale that was never stored given back. Gift card: " +
                 card + "; Amount: " + FormatMoney(folder.currency(), given));
      }
    }
    FinishPendingPayment(folder.path(), token, arrived);
    if (!Record::Exists(table, token)) ++settled;
  }
  return settled;
}

void RecoverInterruptedSales(const Business& folder) {
  RecoverPendingPayments(folder);
  // The journal first: a sale whose entry a kill held back is followed up
  // from the entry written now.
  RecoverJournal(folder.path());
  CompleteInterruptedSales(folder);
}

}  // namespace zentil
