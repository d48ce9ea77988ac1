#include "import/transaction_import.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <pugixml.hpp>

#include "catalogue/item_record.h"
#include "money/option_fields.h"
#include "money/rounding.h"
#include "money/tax_settings.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "sales/numbering.h"
#include "sales/totals.h"
#include "sales/transaction_list.h"
#include "sales/transaction_record.h"
#include "sales/transaction_store.h"
#include "store/record.h"
#include "store/table.h"

namespace zentil {
namespace {

constexpr char kErrorPrefix[] =
    "You tried to import transaction, but there are errors in the file:\n\r";

// Values beyond these cannot be a sale line: they would overflow the money
// arithmetic, so they are refused like text that is not a number. Unit
// values, line totals and the sale total keep below the sales screen's cap.
constexpr double kMaxImportQuantity = 1e9;
constexpr char kBadQuantity[] = "'itemqty' should be numeric";
constexpr char kBadUnitValue[] = "'itemunitvalue' should be numeric";

bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// A digits-only value read as a small number; long runs of digits saturate.
int DigitsValue(std::string_view text) {
  long value = 0;
  for (char c : text) {
    value = value * 10 + (c - '0');
    if (value > 1000000) return 1000000;
  }
  return static_cast<int>(value);
}

double LeadingDouble(std::string_view text) {
  double value = 0.0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

// "%d-%d-%d" with a year from 1970 to 2038 and a real day of that month.
bool ValidImportDate(std::string_view text) {
  if (text.empty()) return true;
  std::optional<Day> day = ParseDay(text);
  if (!day || day->year < 1970 || day->year > 2038) return false;
  // ParseDay keeps February 29 to years divisible by 4, which within these
  // years is the calendar's own rule.
  return true;
}

std::string Today() { return DayText(DayOf(CurrentClock().Now())); }

struct LoadedFile {
  std::string bytes;
  std::string error;  // the reader's text, "" when loaded
};

LoadedFile LoadFile(const std::string& path) {
  LoadedFile file;
  // O_NONBLOCK keeps a FIFO from hanging the open; only regular files are read.
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    file.error =
        (errno == ENOENT || errno == ENOTDIR ? "File does not exist: " : "Cannot open xml file: ") +
        path;
    return file;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    file.error = "Cannot open xml file: " + path;
    return file;
  }
  if (static_cast<unsigned long long>(st.st_size) > kMaxImportFileBytes) {
    close(fd);
    file.error = "Not enough memory available to load " + path;
    return file;
  }
  file.bytes.resize(static_cast<size_t>(st.st_size));
  size_t done = 0;
  while (done < file.bytes.size()) {
    ssize_t n = read(fd, file.bytes.data() + done, file.bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  close(fd);
  file.bytes.resize(done);
  return file;
}

// The state of one import run.
class Importer {
 public:
  Importer(const Business& folder, ImportResult& result)
      : folder_(folder),
        result_(result),
        taxes_(LoadTaxSettings(folder.path())),
        rounding_(LoadRoundingSettings(folder.path())),
        digits_(folder.currency().currency_digits),
        today_(Today()) {
    Record tax;
    if (tax.Open(TablePath(folder.path(), kMiscTable), kTaxRecord)) {
      default_exempt_ = tax.GetInt(kDefaultExemptField, 0) != 0;
      tax.Close();
    }
  }

  // Builds one transaction in a new draft. False when the error ends the
  // whole import at once.
  bool Import(const pugi::xml_node& transaction, const ShowRecordedSale& show);

 private:
  enum class Outcome { kClean, kItemError, kFatal };
  Outcome Fill(const pugi::xml_node& transaction, Record& draft);
  bool FillItem(const pugi::xml_node& item, int n, Record& draft, std::array<Money, 4>& slots);
  // Total = S0 + S1 + S2 + S3, plus the slot taxes when prices exclude tax.
  Money SaleTotal(const std::array<Money, 4>& slots, std::array<Money, 3>& taxes) const;
  void Fail(std::string detail) {
    result_.failed = true;
    detail_ = std::move(detail);
  }

  const Business& folder_;
  ImportResult& result_;
  TaxSettings taxes_;
  RoundingSettings rounding_;
  int digits_;
  std::string today_;
  bool default_exempt_ = false;
  bool recording_ = true;  // no sale is recorded after the first error

 public:
  std::string detail_;
};

bool Importer::Import(const pugi::xml_node& transaction, const ShowRecordedSale& show) {
  Record draft;
  draft.SetInt(kStatusField, kStatusDraft);
  Outcome outcome = Fill(transaction, draft);
  // What was read so far is stored as a draft, whatever happened.
  std::string code = StoreNewDraft(folder_, draft.raw_fields());
  draft.Discard();
  if (code.empty()) {
    Fail("the transaction could not be stored in the data folder");
    return false;
  }
  if (outcome == Outcome::kFatal) {
    result_.drafts.push_back(code);
    return false;
  }
  if (outcome == Outcome::kItemError) recording_ = false;
  if (!recording_) {
    result_.drafts.push_back(code);
    return true;
  }
  std::string sale = TurnDraftIntoSale(folder_, code);
  if (sale.empty()) {
    Fail("the transaction could not be stored in the data folder");
    recording_ = false;
    result_.drafts.push_back(code);
    return true;
  }
  result_.recorded.push_back(sale);
  if (show) show(sale);
  return true;
}

Importer::Outcome Importer::Fill(const pugi::xml_node& transaction, Record& draft) {
  if (pugi::xml_node date = transaction.child("date")) {
    std::string text(Trim(std::string_view(date.text().get())));
    if (!ValidImportDate(text)) {
      Fail("wrong 'date' value");
      return Outcome::kFatal;
    }
    draft.SetText(kDateField, text);
  } else {
    draft.SetText(kDateField, today_);
  }

  int tax_rate = default_exempt_ ? 1 : 0;
  if (pugi::xml_node rate = transaction.child("taxrate")) {
    std::string_view text = Trim(std::string_view(rate.text().get()));
    if (!AllDigits(text)) {
      Fail("'taxrate' should be numeric");
      return Outcome::kFatal;
    }
    tax_rate = DigitsValue(text);
    if (tax_rate != 0 && tax_rate != 1) {
      Fail("'taxrate' should be 0(default rate) or 1(tax exempt)");
      return Outcome::kFatal;
    }
  }
  draft.SetInt(kTransactionTaxRateField, tax_rate);

  if (pugi::xml_node person = transaction.child("salesperson")) {
    draft.SetText(kSalesPersonField, person.text().get());
  } else {
    draft.SetText(kSalesPersonField, LoginName());
  }

  pugi::xml_node items = transaction.child("items");
  if (!items) {
    Fail("");
    return Outcome::kFatal;
  }
  std::array<Money, 4> slots = {0, 0, 0, 0};
  int count = 0;
  bool item_error = false;
  for (pugi::xml_node item : items.children("item")) {
    if (!FillItem(item, count + 1, draft, slots)) {
      item_error = true;
      break;
    }
    ++count;
  }
  // The items read so far and their amounts are written even after an error.
  draft.SetInt(kItemCountField, count);
  std::array<Money, 3> taxes;
  SetTotal(draft, SaleTotal(slots, taxes));
  for (int k = 0; k < 3; ++k) draft.SetInt64(kTaxAmountFields[k], taxes[k]);
  return item_error ? Outcome::kItemError : Outcome::kClean;
}

Money Importer::SaleTotal(const std::array<Money, 4>& slots, std::array<Money, 3>& taxes) const {
  Money total = slots[0] + slots[1] + slots[2] + slots[3];
  for (int k = 0; k < 3; ++k) {
    taxes[k] = TaxForSlot(slots[k + 1], taxes_.rates[k], taxes_.inclusive);
    if (!taxes_.inclusive) total = AddSaturating(total, taxes[k]);
  }
  return total;
}

bool Importer::FillItem(const pugi::xml_node& item, int n, Record& draft,
                        std::array<Money, 4>& slots) {
  const int index = n - 1;
  pugi::xml_node code_node = item.child("itemcode");
  if (!code_node) {
    Fail("");
    return false;
  }
  const std::string code = code_node.text().get();
  SetItemCode(draft, index, code);

  std::string description;
  pugi::xml_node description_node = item.child("itemdescription");
  if (description_node) {
    description = description_node.text().get();
    SetItemDescription(draft, index, description);
  }

  pugi::xml_node qty_node = item.child("itemqty");
  if (!qty_node) {
    Fail("");
    return false;
  }
  std::optional<double> quantity = ParseImportNumber(qty_node.text().get());
  if (!quantity || std::fabs(*quantity) > kMaxImportQuantity) {
    Fail(kBadQuantity);
    return false;
  }
  SetItemQty(draft, index, *quantity);

  int slot = taxes_.default_rate;
  if (pugi::xml_node rate_node = item.child("itemtaxrate")) {
    std::string_view text = Trim(std::string_view(rate_node.text().get()));
    if (text.find('/') != std::string_view::npos) {
      size_t first = text.find('/');
      size_t second = text.find('/', first + 1);
      std::string_view rate = text.substr(0, first);
      std::string_view second_rate = second == std::string_view::npos
                                         ? text.substr(first + 1)
                                         : text.substr(first + 1, second - first - 1);
      std::string_view flag =
          second == std::string_view::npos ? std::string_view() : text.substr(second + 1);
      int flag_value = 0;
      std::from_chars(flag.data(), flag.data() + flag.size(), flag_value);
      SetItemTaxRate(draft, index, LeadingDouble(rate), LeadingDouble(second_rate),
                     flag_value == 1 ? 1 : 0);
    } else {
      if (!AllDigits(text)) {
        Fail("'itemtaxrate' should be numeric");
        return false;
      }
      int tax_code = DigitsValue(text);
      if (tax_code > 4) {
        Fail("'itemtaxrate' should have value between 0 and 4");
        return false;
      }
      slot = tax_code == 0 ? taxes_.default_rate : tax_code - 1;
      double rate = slot >= 1 && slot <= 3 ? taxes_.rates[slot - 1] : 0.0;
      SetItemTaxRate(draft, index, rate, 0.0, 0);
    }
  }
  if (slot < 0 || slot > 3) slot = 0;

  pugi::xml_node value_node = item.child("itemunitvalue");
  if (!value_node) {
    Fail("");
    return false;
  }
  std::optional<Money> value = ParseImportAmount(value_node.text().get(), digits_);
  if (!value || *value >= kMaxParsedMoney || *value <= -kMaxParsedMoney) {
    Fail(kBadUnitValue);
    return false;
  }
  const Money unit = *value;
  SetItemUnitValue(draft, index, unit);

  // The line and the sale with it must stay within the cap before anything
  // is added up, as a line typed at the sales screen.
  constexpr double kCap = static_cast<double>(kMaxParsedMoney);
  if (std::fabs(static_cast<double>(unit)) * std::fabs(*quantity) > kCap) {
    Fail(kBadQuantity);
    return false;
  }
  std::array<Money, 4> with_line = slots;
  with_line[slot] += LineTotalForPercent(unit, 0.0, *quantity, rounding_).line_total;
  std::array<Money, 3> taxes;
  const Money total = SaleTotal(with_line, taxes);
  if (std::fabs(static_cast<double>(with_line[slot])) > kCap ||
      std::fabs(static_cast<double>(total)) > kCap) {
    Fail(kBadQuantity);
    return false;
  }

  // The catalogue learns codes it lacks; every code gets today's LastUsed.
  if (IsValidKey(code)) {
    if (!ItemExists(folder_.path(), code)) {
      Record created;
      created.NewWithKey(ItemsTablePath(folder_.path()), code);
      if (description_node) created.SetText(kItemDescriptionField, description);
      created.SetInt64(kItemValueField, unit);
      created.SetText(kItemLastUsedField, today_);
      (void)created.Flush();
      created.Close();
    } else {
      MarkItemUsed(folder_.path(), code, today_);
    }
  }

  slots = with_line;
  return true;
}

}  // namespace

std::optional<double> ParseImportNumber(std::string_view text) {
  text = Trim(text);
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  size_t body = i;
  while (i < text.size() && text[i] == '.') ++i;
  if (i >= text.size() || text[i] < '0' || text[i] > '9') return std::nullopt;
  double value = LeadingDouble(text.substr(body));
  if (!std::isfinite(value)) return std::nullopt;
  return negative ? -value : value;
}

std::optional<Money> ParseImportAmount(std::string_view text, int currency_digits) {
  if (!ParseImportNumber(text)) return std::nullopt;
  text = Trim(text);
  size_t i = 0;
  bool negative = false;
  if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
  // The longest leading decimal number: digits, a point and digits (at least
  // one digit in all), then an exponent when it has digits.
  std::string mantissa;  // the digits without the point
  int point_shift = 0;   // minus the number of digits after the point
  auto digit = [&](size_t at) { return at < text.size() && text[at] >= '0' && text[at] <= '9'; };
  while (digit(i)) mantissa += text[i++];
  if (i < text.size() && text[i] == '.' && (!mantissa.empty() || digit(i + 1))) {
    ++i;
    while (digit(i)) {
      mantissa += text[i++];
      --point_shift;
    }
  }
  if (mantissa.empty()) return 0;  // "..5": the leading part reads as nothing
  long exponent = 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    size_t at = i + 1;
    bool exponent_negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
      exponent_negative = text[at++] == '-';
    }
    if (digit(at)) {
      while (digit(at)) {
        exponent = std::min(exponent * 10 + (text[at++] - '0'), 100000L);
      }
      if (exponent_negative) exponent = -exponent;
    }
  }
  // value = mantissa x 10^scale minor units.
  const long scale = exponent + point_shift + std::clamp(currency_digits, 0, 18);
  mantissa.erase(0, std::min(mantissa.find_first_not_of('0'), mantissa.size()));
  if (mantissa.empty()) return 0;
  constexpr uint64_t kMax = static_cast<uint64_t>(std::numeric_limits<Money>::max());
  const long size = static_cast<long>(mantissa.size());
  // 19 whole digits still fit in 64 unsigned bits; more cannot be Money.
  bool saturated = size + scale > 19;
  uint64_t magnitude = 0;
  if (!saturated) {
    const long kept = scale < 0 ? size + scale : size;  // digits left of the point
    for (long k = 0; k < kept; ++k) magnitude = magnitude * 10 + (mantissa[k] - '0');
    for (long k = 0; k < scale; ++k) magnitude *= 10;
    // Half away from zero: the first dropped digit decides.
    if (kept >= 0 && kept < size && mantissa[kept] >= '5') ++magnitude;
    saturated = magnitude > kMax;
  }
  if (saturated) magnitude = kMax;
  const Money amount = static_cast<Money>(magnitude);
  return negative ? -amount : amount;
}

ImportResult ImportTransactions(const Business& folder, const std::string& path, Prompter* prompter,
                                const ShowRecordedSale& show) {
  ImportResult result;
  auto tell = [&](const std::string& text) {
    result.failed = true;
    result.error_text = text;
    if (prompter != nullptr) prompter->Tell(kImportErrorTitle, text, PromptIcon::kWarning);
  };

  LoadedFile file = LoadFile(path);
  if (!file.error.empty()) {
    tell(file.error);
    return result;
  }
  pugi::xml_document document;
  // parse_default leaves document types out: no entity is declared, so none
  // is expanded or fetched; only the five predefined ones and character
  // references are decoded.
  pugi::xml_parse_result parsed =
      document.load_buffer(file.bytes.data(), file.bytes.size(), pugi::parse_default);
  if (!parsed) {
    tell("Error parsing " + path + ": " + parsed.description() + " at offset " +
         std::to_string(parsed.offset));
    return result;
  }

  // The transactions are the document's top-level elements, or the children
  // of a single wrapping element.
  pugi::xml_object_range<pugi::xml_named_node_iterator> transactions =
      document.children("transaction");
  if (transactions.begin() == transactions.end()) {
    transactions = document.document_element().children("transaction");
  }
  Importer importer(folder, result);
  if (transactions.begin() == transactions.end()) {
    importer.detail_.clear();
    result.failed = true;
  }
  for (pugi::xml_node transaction : transactions) {
    if (!importer.Import(transaction, show)) break;
  }
  if (result.failed) tell(kErrorPrefix + importer.detail_);
  return result;
}

}  // namespace zentil
