// Money paid into or out of the drawer, and the drawer opened without a
// sale: each a journal entry, then the drawer kick and a slip on the roll
// printer when the business has one. Blocking for at most the printer
// deadline; the desktop runs them off the user-interface thread.
#ifndef ZENTIL_CLOSING_DRAWER_EVENTS_H_
#define ZENTIL_CLOSING_DRAWER_EVENTS_H_

#include <optional>
#include <string>

#include "money/business.h"
#include "money/money.h"
#include "platform/field_error.h"
#include "printers/escpos_output.h"

namespace zentil {

enum class DrawerEventKind { kPaidIn, kPaidOut, kNoSale };

struct DrawerEventResult {
  bool stored = false;   // the journal entry is written
  std::string message;   // why not, or what the printer said
  bool printed = false;  // the drawer kick and the slip reached a roll printer
  // The drawer kick and slip for the business's roll printer ("" without
  // one), when the caller sends it itself.
  std::string slip;
};

// Fields of the drawer event dialog.
inline constexpr char kDrawerAmountField[] = "Amount";
inline constexpr char kDrawerReasonField[] = "Reason";

// Checks the amount and reason of a drawer event: a paid in or out needs an
// amount above zero, every kind a reason.
std::optional<FieldError> CheckDrawerEvent(DrawerEventKind kind, Money amount,
                                           const std::string& reason);

// Records the event for `salesperson` (a staff key), then with `send` opens
// the drawer and prints the slip; without it the slip is handed back.
DrawerEventResult RecordDrawerEvent(const Business& folder, DrawerEventKind kind, Money amount,
                                    const std::string& reason, const std::string& salesperson,
                                    bool send = true);

// The slip's printer commands (initialise, drawer pulse, lines, cut).
std::string DrawerSlipBytes(const Business& folder, DrawerEventKind kind, Money amount,
                            const std::string& reason, const std::string& who,
                            const std::string& time);

// "Paid In", "Paid Out", "No Sale".
const char* DrawerEventTitle(DrawerEventKind kind);

}  // namespace zentil

#endif  // ZENTIL_CLOSING_DRAWER_EVENTS_H_
