#include "sales/numbering.h"

#include <cerrno>

#include "platform/shared_file.h"
#include "platform/text.h"
#include "store/table.h"

namespace zentil {
namespace {

// Runs `claim` with the counter `field` of Misc/Transaction read under the
// record's exclusive lock, then stores the counter `claim` left before the
// lock is released. The counter is written without waiting for the disk: a
// counter lost in a power cut only makes the next claim skip taken codes.
std::string WithCounter(const Business& folder, const char* field, int default_value, Status* cause,
                        const std::function<std::string(int* number)>& claim) {
  auto failed = [cause](Status status) {
    if (cause != nullptr) *cause = std::move(status);
    return std::string();
  };
  std::string misc = folder.Table(kMiscTable);
  std::string path = RecordPath(misc, kTransactionRecord);
  if (path.empty()) return failed(Status::Failed("the settings folder has no usable name"));
  for (int round = 0; round < 100; ++round) {
    int error = 0;
    FileHandle lock = OpenShared(path, FileAccess::kUpdate, kRecordBudgetMs, &error);
    if (!lock.valid()) {
      if (error != ENOENT) return failed(Status::FileError(path, error));
      // A new business: the settings record is made (whole) to lock it.
      std::vector<RecordField> start = {{field, std::to_string(default_value), false, false}};
      Status made;
      if (CreateRecordFile(misc, kTransactionRecord, start, &made) == CreateResult::kFailed) {
        return failed(made);
      }
      continue;
    }
    std::string bytes;
    if (!ReadAll(lock.fd(), &bytes)) return failed(Status::FileError(path, errno));
    Record settings;
    settings.LoadFields(DecodeFields(bytes));
    int number = settings.GetInt(field, default_value);
    int before = number;
    std::string code = claim(&number);
    if (number != before) {
      settings.SetInt(field, number);
      // A failed counter write is harmless: the next claim skips the code.
      // The counter usually keeps its length and is written in place.
      const std::string changed = EncodeFields(settings.raw_fields());
      if (!OverwriteWithinSector(lock.fd(), bytes, changed)) {
        ReplaceFileContents(path, changed, false);
        lock.CloseInBackground();  // the replaced file's blocks are freed meanwhile
      }
    }
    return code;
  }
  return failed(Status::Failed(path + " kept disappearing while it was being made"));
}

// Tries numbers from `*number` upwards until `fields` is stored under one;
// leaves `*number` at the number after the one taken.
std::string StoreFrom(const std::string& table, const std::string& prefix, int* number,
                      const std::vector<RecordField>& fields, const BeforeCreate& before_create,
                      Status* cause) {
  while (*number < 2147483647) {
    std::string code = prefix + std::to_string(*number);
    if (before_create && !before_create(code)) return "";
    CreateResult created = CreateRecordFile(table, code, fields, cause);
    if (created == CreateResult::kFailed) return "";
    ++*number;
    if (created == CreateResult::kCreated) return code;
  }
  if (cause != nullptr) *cause = Status::Failed("every number of " + table + " is taken");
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

bool IsUsableNumberPrefix(std::string_view prefix) {
  return IsValidKey(EffectiveNumberPrefix(prefix) + "0");
}

std::string StoreNewSale(const Business& folder, const std::vector<RecordField>& fields,
                         const BeforeCreate& before_create, Status* cause) {
  Record settings;
  OpenTransactionSettings(folder.path(), settings);
  std::string prefix = EffectiveNumberPrefix(settings.GetShortText(kNumberPrefixField));
  settings.Discard();
  if (!IsUsableNumberPrefix(prefix)) {
    if (cause != nullptr)
      *cause = Status::Failed("the sale number prefix \"" + prefix + "\" cannot start a file name");
    return "";
  }
  const std::string& table = folder.transactions_path();
  return WithCounter(folder, kNumberField, kDefaultSaleNumber, cause, [&](int* number) {
    return StoreFrom(table, prefix, number, fields, before_create, cause);
  });
}

void WarmNextSaleName(const Business& folder, const std::string& code) {
  size_t digits = code.size();
  while (digits > 0 && code[digits - 1] >= '0' && code[digits - 1] <= '9') --digits;
  if (digits == code.size() || code.size() - digits > 9) return;
  const std::string next =
      RecordPath(folder.transactions_path(),
                 code.substr(0, digits) + std::to_string(std::stoi(code.substr(digits)) + 1));
  if (!next.empty()) WarmNewName(next);
}

std::string StoreNewRefund(const Business& folder, const std::vector<RecordField>& fields,
                           const BeforeCreate& before_create, Status* cause) {
  const std::string& table = folder.refunds_path();
  return WithCounter(folder, kRefundNumberField, kDefaultRefundNumber, cause, [&](int* number) {
    return StoreFrom(table, kRefundCodePrefix, number, fields, before_create, cause);
  });
}

std::string StoreNewDraft(const Business& folder, const std::vector<RecordField>& fields,
                          Status* cause) {
  const std::string& table = folder.drafts_path();
  // The draft counter holds the last number given out.
  return WithCounter(folder, kDraftNumberField, kDefaultDraftNumber, cause, [&](int* last) {
    int number = *last + 1;
    std::string code = StoreFrom(table, kDraftCodePrefix, &number, fields, nullptr, cause);
    *last = number - 1;
    return code;
  });
}

std::string NextDraftCode(const Business& folder) {
  Record settings;
  OpenTransactionSettings(folder.path(), settings);
  return kDraftCodePrefix + std::to_string(settings.GetInt(kDraftNumberField, kDefaultDraftNumber));
}

bool FindTransaction(const Business& folder, const std::string& code, Record& record) {
  if (!IsValidKey(code)) return false;
  if (record.Open(folder.transactions_path(), code)) return true;
  return record.Open(folder.drafts_path(), code);
}

}  // namespace zentil
