// One entry of the journal of a business's money events: its fields, its one
// line of text and the SHA-256 that chains it to the entry before. Pure
// functions; any thread.
#ifndef ZENTIL_JOURNAL_JOURNAL_ENTRY_H_
#define ZENTIL_JOURNAL_JOURNAL_ENTRY_H_

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "money/money.h"

namespace zentil {

// Events, as the journal names them.
inline constexpr char kEventSale[] = "sale";
inline constexpr char kEventSaleEdit[] = "sale-edit";
inline constexpr char kEventSaleDelete[] = "sale-delete";
inline constexpr char kEventRefund[] = "refund";
inline constexpr char kEventRefundDelete[] = "refund-delete";
inline constexpr char kEventDraftVoid[] = "draft-void";
inline constexpr char kEventPaidIn[] = "paid-in";
inline constexpr char kEventPaidOut[] = "paid-out";
inline constexpr char kEventNoSale[] = "no-sale";
inline constexpr char kEventXReport[] = "x-report";
inline constexpr char kEventCloseDay[] = "close-day";
// A sale or refund stored before the folder had a journal, taken into the
// journal as it was when the journal began; it moves no money.
inline constexpr char kEventSaleAdopted[] = "sale-adopted";
inline constexpr char kEventRefundAdopted[] = "refund-adopted";

// Detail keys.
inline constexpr char kDetailReason[] = "reason";
inline constexpr char kDetailRecovered[] = "recovered";

using NamedAmounts = std::vector<std::pair<std::string, Money>>;
using NamedTexts = std::vector<std::pair<std::string, std::string>>;

struct JournalEntry {
  long long sequence = 0;
  std::string time;  // local "YYYY-MM-DD HH:MM:SS"
  std::string computer;
  std::string salesperson;
  std::string event;
  std::string code;  // transaction code; "" for drawer events and reports
  // What the event did to the sales or refunds total (a change: an edit
  // carries new less old, a delete the negated total).
  Money amount = 0;
  // What it did to the drawer per payment method (money in is positive); for
  // an X or Z report, what the drawer should hold per method.
  NamedAmounts methods;
  std::string file_sha256;  // hex of the record file as stored; "" for none
  NamedTexts detail;        // reason, figures of a report, "recovered"
  std::string previous;     // hash of the entry before; "" for the first
  std::string hash;         // SHA-256 of everything above as written

  std::string Detail(std::string_view key) const;
  Money MethodAmount(std::string_view method) const;
  std::string Date() const { return time.substr(0, 10); }
};

// Lower-case hex SHA-256 of `bytes`.
std::string Sha256Hex(std::string_view bytes);

// The line of `entry` without '\n', its hash computed over the other fields
// (entry.hash is ignored and set).
std::string FormatJournalLine(JournalEntry& entry);

// Parses a line; nullopt when it is not a whole entry. The hash is read as
// written; HashMatches tells whether the fields still give it.
std::optional<JournalEntry> ParseJournalLine(std::string_view line);
bool HashMatches(std::string_view line);

// Adds `amount` to the amount of `name` (appending it when new).
void AddNamed(NamedAmounts& amounts, const std::string& name, Money amount);

}  // namespace zentil

#endif  // ZENTIL_JOURNAL_JOURNAL_ENTRY_H_
