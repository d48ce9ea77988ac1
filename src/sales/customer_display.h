// The dual screen: the customer display ("Transaction Details") that mirrors
// the sale on the sales screen, the Options field that records whether it is
// open, and the question asked when the sales screen closes while it is.
// User-interface thread.
#ifndef ZENTIL_SALES_CUSTOMER_DISPLAY_H_
#define ZENTIL_SALES_CUSTOMER_DISPLAY_H_

#include <string>

#include "platform/prompter.h"

namespace zentil {

inline constexpr char kCustomerDisplayTitle[] = "Transaction Details";
// Misc/Options: present while the customer display is open.
inline constexpr char kCustomerWindowField[] = "CustomerWindow";

// Opening the display writes CustomerWindow "1"; closing it deletes the field.
void MarkCustomerWindowOpen(const std::string& folder, bool open);
bool CustomerWindowMarkedOpen(const std::string& folder);

// Leaving the sales screen with the display open: "Dual Screen Mode". True
// when the user chose "Close dual screen".
bool AskCloseDualScreen(Prompter& prompter);

}  // namespace zentil

#endif  // ZENTIL_SALES_CUSTOMER_DISPLAY_H_
