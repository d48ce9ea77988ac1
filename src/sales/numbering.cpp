#include "sales/numbering.h"

#include <cerrno>

#include "catalogue/item_record.h"
#include "platform/shared_file.h"
#include "store/table.h"

namespace zentil {
namespace {

enum class Claim { kTaken, kExists, kFailed };

// Creates the record file of `code` if nobody has; the empty file holds the
// code until the first save of the record fills it.
Claim ClaimCode(const std::string& table, const std::string& code) {
  if (!IsValidKey(code)) return Claim::kFailed;
  int error = 0;
  FileHandle file =
      OpenShared(RecordPath(table, code), FileAccess::kCreateNew, kRecordBudgetMs, &error);
  if (file.valid()) return Claim::kTaken;
  return error == EEXIST ? Claim::kExists : Claim::kFailed;
}

// Tries numbers from `*number` upwards until one is claimed; leaves `*number`
// at the number after the one taken.
std::string ClaimFrom(const std::string& table, const std::string& prefix, int* number) {
  while (*number < 2147483647) {
    std::string code = prefix + std::to_string(*number);
    Claim claim = ClaimCode(table, code);
    ++*number;
    if (claim == Claim::kTaken) return code;
    if (claim == Claim::kFailed) return "";
  }
  return "";
}

}  // namespace

void OpenTransactionSettings(const std::string& folder, Record& settings) {
  settings.OpenOrNew(TablePath(folder, kMiscTable), kTransactionRecord);
}

std::string EffectiveNumberPrefix(std::string_view prefix) {
  if (EqualsIgnoringCase(prefix, "DFT") || EqualsIgnoringCase(prefix, "RCR")) {
    return std::string(prefix) + "-";
  }
  return std::string(prefix);
}

std::string NewSaleCode(const DataFolder& folder) {
  Record settings;
  OpenTransactionSettings(folder.path(), settings);
  std::string prefix = EffectiveNumberPrefix(settings.GetShortText(kNumberPrefixField));
  int number = settings.GetInt(kNumberField, kDefaultSaleNumber);
  std::string code = ClaimFrom(folder.transactions_path(), prefix, &number);
  // The counter is stored even when the save that took the number is
  // abandoned, so a number is never given out twice.
  settings.SetInt(kNumberField, number);
  settings.Close();
  return code;
}

std::string NewRefundCode(const DataFolder& folder) {
  Record settings;
  OpenTransactionSettings(folder.path(), settings);
  int number = settings.GetInt(kRefundNumberField, kDefaultRefundNumber);
  std::string code = ClaimFrom(folder.refunds_path(), kRefundCodePrefix, &number);
  settings.SetInt(kRefundNumberField, number);
  settings.Close();
  return code;
}

std::string NewDraftCode(const DataFolder& folder, bool keep_counter) {
  Record settings;
  OpenTransactionSettings(folder.path(), settings);
  int number = settings.GetInt(kDraftNumberField, kDefaultDraftNumber);
  if (keep_counter) return kDraftCodePrefix + std::to_string(number);
  // The draft counter holds the last number given out.
  ++number;
  std::string code = ClaimFrom(folder.drafts_path(), kDraftCodePrefix, &number);
  settings.SetInt(kDraftNumberField, number - 1);
  settings.Close();
  return code;
}

bool FindTransaction(const DataFolder& folder, const std::string& code, Record& record) {
  if (!IsValidKey(code)) return false;
  if (record.Open(folder.transactions_path(), code)) return true;
  return record.Open(folder.drafts_path(), code);
}

}  // namespace zentil
