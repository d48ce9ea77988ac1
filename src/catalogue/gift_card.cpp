#include "catalogue/gift_card.h"

#include "money/number_format.h"
#include "store/record.h"
#include "store/record_update.h"
#include "store/table.h"

namespace zentil {

namespace {

constexpr char kNoCardMessage[] = "No gift code matches the entered code. Enter a different code.";
constexpr char kEmptyCardMessage[] = "The balance for this gift card is empty.";
constexpr char kCardExistsMessage[] = "Gift card code already exists so enter new gift card code.";
constexpr char kEnterNewCodeMessage[] = "Please enter the new gift card code to be created.";

std::string GiftCardsTable(const std::string& folder) { return TablePath(folder, kGiftCardsTable); }

// Opens the live card's record; a missing, unreadable or deleted card (or one
// whose record lacks the Deleted field) leaves `record` closed.
bool OpenLive(const std::string& folder, const std::string& code, Record& record) {
  if (!IsValidKey(code) || !record.Open(GiftCardsTable(folder), code)) return false;
  if (record.GetFlag(kGiftCardDeletedField, true)) {
    record.Close();
    return false;
  }
  return true;
}

// AvailableAmount + delta on a live card, read and written under the card's
// lock so two tills using one card at the same moment never lose a change.
// A spend larger than what is left at that moment is refused.
std::string HoldField(const std::string& hold) { return "Hold-" + hold; }

// A spend (negative delta) also raises the hold by what it took; a give-back
// lowers it, and a hold that reaches 0 goes.
bool AdjustBalance(const std::string& folder, const std::string& code, Money delta,
                   const std::string& hold) {
  return UpdateRecord(GiftCardsTable(folder), code, [delta, &hold](Record& card) {
    if (card.GetFlag(kGiftCardDeletedField, true)) return false;
    Money available = card.GetInt64(kGiftCardAvailableAmountField);
    if (delta < 0 && available < -delta) return false;
    card.SetInt64(kGiftCardAvailableAmountField, available + delta);
    if (!hold.empty()) {
      const std::string field = HoldField(hold);
      Money held = card.GetInt64(field) - delta;
      if (held > 0) {
        card.SetInt64(field, held);
      } else {
        card.Delete(field);
      }
    }
    return true;
  });
}

// What the card holds for the payment `hold`; 0 when nothing (or no card).
Money HeldAmount(const std::string& folder, const std::string& code, const std::string& hold) {
  Record card;
  if (!IsValidKey(code) || !card.Open(GiftCardsTable(folder), code)) return 0;
  return card.GetInt64(HoldField(hold));
}

}  // namespace

std::string GiftCardLineDescription(const std::string& code) { return "Gift Card: " + code; }

std::optional<GiftCard> OpenGiftCard(const std::string& folder, const std::string& code) {
  Record record;
  if (!OpenLive(folder, code, record)) return std::nullopt;
  GiftCard card;
  card.code = code;
  card.initial_amount = record.GetInt64(kGiftCardInitialAmountField);
  card.available_amount = record.GetInt64(kGiftCardAvailableAmountField);
  return card;
}

Money GiftCardBalance(const std::string& folder, const std::string& code) {
  const std::optional<GiftCard> card = OpenGiftCard(folder, code);
  return card ? card->available_amount : 0;
}

bool IssueGiftCard(const std::string& folder, const std::string& code, Money amount) {
  // An empty key would make the store pick a number; other unusable codes are
  // refused as the store refuses them.
  if (!IsValidKey(code)) return false;
  Record record;
  record.OpenOrNew(GiftCardsTable(folder), code);
  record.SetInt64(kGiftCardInitialAmountField, amount);
  record.SetInt64(kGiftCardAvailableAmountField, amount);
  record.SetText(kGiftCardDeletedField, "0");
  return record.Flush().ok();
}

bool SpendGiftCard(const std::string& folder, const std::string& code, Money amount,
                   const std::string& hold) {
  return AdjustBalance(folder, code, -amount, hold);
}

bool GiveBackToGiftCard(const std::string& folder, const std::string& code, Money amount,
                        const std::string& hold) {
  return AdjustBalance(folder, code, amount, hold);
}

Money ReleaseGiftCardHold(const std::string& folder, const std::string& code,
                          const std::string& hold, bool give_back) {
  Money given = 0;
  UpdateRecord(GiftCardsTable(folder), code, [&](Record& card) {
    const std::string field = HoldField(hold);
    Money held = card.GetInt64(field);
    if (!card.Has(field)) return false;
    card.Delete(field);
    if (give_back && held > 0) {
      card.SetInt64(kGiftCardAvailableAmountField,
                    card.GetInt64(kGiftCardAvailableAmountField) + held);
      given = held;
    }
    return true;
  });
  return given;
}

bool DeleteGiftCard(const std::string& folder, const std::string& code) {
  Record record;
  if (!OpenLive(folder, code, record)) return false;
  record.SetText(kGiftCardDeletedField, "1");
  return record.Flush().ok();
}

GiftCardPaymentResult ApplyGiftCardPayment(const std::string& folder, const std::string& code,
                                           Money tendered, const CurrencyFormat& currency,
                                           Prompter& prompter, const std::string& hold) {
  GiftCardPaymentResult result;
  // Nothing to spend; a negative amount would charge the card up.
  if (tendered <= 0) return result;
  // The spend is refused when another till took from the card since it was
  // read; the card is then read and checked again (a few times: a card that
  // cannot be written at all is reported as not found). Each retry first
  // looks for its own debit: the payment's hold grown by the amount means the
  // spend was stored after all, and spending again would take it twice.
  const Money held_before = hold.empty() ? 0 : HeldAmount(folder, code, hold);
  Money tried = 0;
  auto stored_after_all = [&] {
    if (tried <= 0 || hold.empty() || HeldAmount(folder, code, hold) != held_before + tried) {
      return false;
    }
    result.applied = true;
    result.amount = tried;
    return true;
  };
  for (int attempt = 0; attempt < 5; ++attempt) {
    if (stored_after_all()) return result;
    const std::optional<GiftCard> card = OpenGiftCard(folder, code);
    if (!card) {
      result.message = kNoCardMessage;
      return result;
    }
    if (card->available_amount <= 0) {
      result.message = kEmptyCardMessage;
      return result;
    }
    Money amount = tendered;
    if (card->available_amount < tendered) {
      const std::string question = "This gift card only has " +
                                   FormatMoney(currency, card->available_amount) +
                                   ". Apply this amount to the purchase?";
      if (prompter.Ask("Insufficient Funds", question, {"Apply", "No", "Cancel"},
                       PromptIcon::kQuestion) != 0) {
        return result;
      }
      amount = card->available_amount;
    }
    tried = amount;
    if (SpendGiftCard(folder, code, amount, hold)) {
      result.applied = true;
      result.amount = amount;
      return result;
    }
  }
  if (stored_after_all()) return result;
  result.message = kNoCardMessage;
  return result;
}

std::optional<std::string> IssueRefundGiftCard(const std::string& folder, const std::string& code,
                                               Money amount) {
  if (OpenGiftCard(folder, code)) return std::string(kCardExistsMessage);
  if (!IssueGiftCard(folder, code, amount)) return std::string(kEnterNewCodeMessage);
  return std::nullopt;
}

void UndoGiftCardPayment(const std::string& folder, const std::string& code, Money amount,
                         bool refund, const std::string& hold) {
  if (refund) {
    DeleteGiftCard(folder, code);
  } else {
    GiveBackToGiftCard(folder, code, amount, hold);
  }
}

std::optional<FieldError> IssueGiftCardFromDialog(const std::string& folder,
                                                  const GiftCardIssueForm& form,
                                                  const CurrencyFormat& currency, Money* amount) {
  if (form.code.empty()) return FieldError{kGiftCardCodeField, "", kEnterNewCodeMessage};
  // An unreadable amount reads as 0 and is refused with the same words.
  const Money value = ParseMoney(currency, form.amount_text);
  if (value <= 0) {
    return FieldError{kGiftCardAmountField, "",
                      "Please enter the gift card value, the value should be greater than zero."};
  }
  if (!IssueGiftCard(folder, form.code, value)) {
    return FieldError{kGiftCardCodeField, "", kEnterNewCodeMessage};
  }
  if (amount != nullptr) *amount = value;
  return std::nullopt;
}

std::optional<FieldError> CheckGiftCardBalanceFromDialog(const std::string& folder,
                                                         const std::string& code,
                                                         const CurrencyFormat& currency,
                                                         std::string* result_text) {
  if (code.empty()) {
    return FieldError{kGiftCardCodeField, "", "Please enter the gift card code to be checked."};
  }
  if (result_text != nullptr) {
    *result_text = "Gift Card Balance: " + FormatMoney(currency, GiftCardBalance(folder, code));
  }
  return std::nullopt;
}

}  // namespace zentil
