/*
 * Drives card charges through a payment library that is loaded from a components folder, using a
 * simulator library whose answer depends on the card number. The fixture copies the simulator into
 * that folder and points machine settings at it, so RunCardCharge, RunAccountTest and
 * ComponentCardCharger all find it by gateway name. Other tests cover the permission checks on
 * that folder and library, cancelling a slow charge, and how gateway accounts become parameter
 * text, are validated and are stored enciphered under a key kept in machine settings.
 */
#include "cards/card_charge.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

#include "cards/card_check.h"
#include "cards/gateway_account.h"
#include "cards/payment_component.h"
#include "money/business.h"
#include "store/settings_store.h"
#include "support/test_env.h"

namespace zentil {
namespace {

using testing::ReadFile;
using testing::ScriptedPrompter;

// A components folder holding the simulator under the Authorize gateway's
// library name, as an installed component would be.
class CardChargeTest : public testing::ZentilTest {
 protected:
  void SetUp() override {
    ZentilTest::SetUp();
    const char* simulator = std::getenv("ZENTIL_PAY_SIMULATOR");
    // Without the simulator's path from the environment, no component can be loaded here.
    ASSERT_NE(simulator, nullptr) << "ZENTIL_PAY_SIMULATOR names the simulator library";
    components_ = root() + "/components";
    std::filesystem::create_directory(components_);
    // The folder gets 0755 and the library 0644 because the loader refuses a library or folder
    // that others can write to, as the permission test below shows.
    chmod(components_.c_str(), 0755);
    std::filesystem::copy_file(simulator, components_ + "/libzentil-pay-simulator.so");
    chmod((components_ + "/libzentil-pay-simulator.so").c_str(), 0644);
    // Path names the components folder, and the gateway's entry names the library file inside it.
    MachineSettings().SetText("PaymentComponent", "Path", components_);
    MachineSettings().SetText("PaymentComponent", "Authorize", "libzentil-pay-simulator.so");
    account_.gateway = Gateway::kAuthorize;
    // data[0..2] are login, key and URL, matching the login=l&transkey=k&url=u text in
    // ParameterTexts; the URL is not on the test host, so charges are not in test mode.
    account_.data = {"login1", "key1", "https://gateway.invalid/charge", "", "", "", ""};
  }

  CardDetails Card(const std::string& number) {
    CardDetails card;
    card.holder = "Jane Doe";
    card.number = number;
    // The type is derived from the number, so an unknown prefix gives an empty type.
    card.card_type = CardTypeFromNumber(number);
    card.expiry_month = 12;
    card.expiry_year = 2030;
    card.verification = "123";
    card.billing[6] = "Canada";
    return card;
  }

  // Every charge is for 1250 with the same two text arguments; only the account, the card and the
  // cancel flag vary.
  CardChargeOutcome Charge(const CardDetails& card, const std::atomic<bool>& cancel) {
    return RunCardCharge(account_, card, 1250, "ref", "sale", components_, cancel);
  }

  std::string components_;
  GatewayAccount account_;
};

TEST_F(CardChargeTest, ChargesThroughTheLoadedComponent) {
  std::atomic<bool> no(false);
  struct Case {
    const char* what;
    const char* number;
    int code;
    const char* message;
    bool reference;
  };
  // Code 0 is an approval and 2 a refusal; the third number is approved by the simulator without a
  // transaction number, which the charge turns into code 2 with a prefixed message and no
  // reference.
  const Case cases[] = {
      {"approved", "4111 1111 1111 1111", 0, "Approved.", true},
      {"declined", "4000000000000002", 2, "Card declined.", false},
      {"approved without a reference", "4000000000000127", 2,
       "The transaction number is missing. Please contact Talvo support. Approved.", false},
  };
  for (const Case& c : cases) {
    CardChargeOutcome outcome = Charge(Card(c.number), no);
    EXPECT_EQ(outcome.code, c.code) << c.what;
    EXPECT_EQ(outcome.message, c.message) << c.what;
    EXPECT_EQ(!outcome.reference.empty(), c.reference) << c.what;
  }
}

TEST_F(CardChargeTest, SwipedCardsAndUnsupportedKinds) {
  std::atomic<bool> no(false);
  CardDetails swiped;
  // A swiped card carries only track data and a type, no typed number; the reference still
  // contains 1111 from the track's number.
  swiped.kind = kSwipedCard;
  swiped.card_type = "Visa";
  swiped.track_data = "%B4111111111111111^DOE/JANE^3012101?;4111111111111111=3012101?";
  CardChargeOutcome outcome = Charge(swiped, no);
  EXPECT_EQ(outcome.code, 0);
  EXPECT_NE(outcome.reference.find("1111"), std::string::npos);

  CardDetails odd = Card("4111111111111111");
  // Kind 7 is neither typed nor swiped, so the charge is refused with code 2 and the
  // unsupported-type message.
  odd.kind = 7;
  outcome = Charge(odd, no);
  EXPECT_EQ(outcome.code, 2);
  EXPECT_EQ(outcome.message, "Unsupported credit card transaction type");
}

TEST_F(CardChargeTest, TestModeChargesThePublishedTestNumber) {
  std::atomic<bool> no(false);
  // A URL on kAuthorizeTestHost puts the account in test mode; the reference then shows 1111, the
  // ending of the number TestCardNumber gives for this card in card_check_test.
  account_.data[2] = std::string("https://") + kAuthorizeTestHost + "/gateway";
  // The simulator declines this number; in test mode it is never sent.
  CardChargeOutcome outcome = Charge(Card("4000000000000002"), no);
  EXPECT_EQ(outcome.code, 0);
  EXPECT_NE(outcome.reference.find("1111"), std::string::npos);
}

TEST_F(CardChargeTest, CancelStopsASlowCharge) {
  std::atomic<bool> cancel(false);
  // The other thread sets the flag after 300 ms while RunCardCharge waits on the simulator's slow
  // number.
  std::thread canceller([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    cancel = true;
  });
  auto started = std::chrono::steady_clock::now();
  CardChargeOutcome outcome = Charge(Card("4000000000000259"), cancel);
  canceller.join();
  // Code 1 is a cancelled charge, and the 5 s bound shows the charge returned soon after the flag
  // was set.
  EXPECT_EQ(outcome.code, 1);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
}

TEST_F(CardChargeTest, RefusesMissingOrUntrustedComponents) {
  std::atomic<bool> no(false);
  // A library name with no such file fails with the same load message as a name that climbs out of
  // the folder through "..".
  MachineSettings().SetText("PaymentComponent", "Authorize", "libmissing.so");
  EXPECT_EQ(Charge(Card("4111111111111111"), no).message,
            "Error occurred when loading plugin function.");
  MachineSettings().SetText("PaymentComponent", "Authorize", "../components/x.so");
  EXPECT_EQ(Charge(Card("4111111111111111"), no).message,
            "Error occurred when loading plugin function.");

  // A library that lacks the exports.
  std::filesystem::copy_file(std::getenv("ZENTIL_PAY_SIMULATOR"), components_ + "/copy.so");
  MachineSettings().SetText("PaymentComponent", "Authorize", "copy.so");
  // A plain copy of the simulator under another name charges with code 0, so the failures below
  // come only from permissions.
  EXPECT_EQ(Charge(Card("4111111111111111"), no).code, 0);
  // A library writable by everyone gives code 3 and a message about other users.
  chmod((components_ + "/copy.so").c_str(), 0666);
  CardChargeOutcome outcome = Charge(Card("4111111111111111"), no);
  EXPECT_EQ(outcome.code, 3);
  EXPECT_NE(outcome.message.find("other users"), std::string::npos);
  chmod((components_ + "/copy.so").c_str(), 0644);
  // The library is back to 0644 but the folder is now group-writable, and that alone also gives
  // code 3.
  chmod(components_.c_str(), 0775);
  EXPECT_EQ(Charge(Card("4111111111111111"), no).code, 3);
}

TEST_F(CardChargeTest, AccountTestAnswers) {
  // RunAccountTest returns a success flag, a title and a text that quotes the gateway's reply.
  AccountTestOutcome ok = RunAccountTest(account_, components_);
  EXPECT_TRUE(ok.succeeded);
  EXPECT_EQ(ok.title, "Test succeeded");
  EXPECT_EQ(ok.text,
            "Test succeeded.\nResponse from merchant gateway:\nAccount verified by the simulator.");

  // The simulator refuses the login "fail", and its reply follows "Test failed." and the gateway
  // heading.
  account_.data[0] = "fail";
  AccountTestOutcome refused = RunAccountTest(account_, components_);
  EXPECT_FALSE(refused.succeeded);
  EXPECT_EQ(refused.text, "Test failed.\nResponse from merchant gateway:\nInvalid credentials.");

  // An empty key yields the fixed emptiness message with no gateway reply, even though the login
  // is still "fail".
  account_.data[1] = "";
  AccountTestOutcome empty = RunAccountTest(account_, components_);
  EXPECT_EQ(empty.title, "Test failed");
  EXPECT_EQ(empty.text, "Login, transaction key and URL can't be empty.");
}

TEST_F(CardChargeTest, ChargerChecksTheCardBeforeCharging) {
  ScriptedPrompter prompter;
  // The charger reads the saved account, so it is stored first.
  ASSERT_TRUE(SaveGatewayAccount(data_folder(), account_));
  CardDetails card;
  Business folder(data_folder());
  // The lambda captures card by reference, so each change to card below takes effect on the next
  // Charge.
  ComponentCardCharger charger(
      folder, prompter, [&](Money) { return std::optional<CardDetails>(card); }, RunInForeground);

  // The fixture's today is March 2026.
  card = Card("4111111111111111");
  // An expiry month before the fixture's month is refused as a failed verification and nothing is
  // charged.
  card.expiry_month = 2;
  card.expiry_year = 2026;
  EXPECT_EQ(charger.Charge(1000, "Authorize").status, CardChargeResult::Status::kNotCharged);
  card.expiry_month = 3;
  // With a valid expiry but no type, the charger asks for a provider; both refusals are logged as
  // "!" prompts titled Results.
  card.card_type = "";
  EXPECT_EQ(charger.Charge(1000, "Authorize").status, CardChargeResult::Status::kNotCharged);
  EXPECT_EQ(prompter.log(),
            (std::vector<std::string>{"! Results | Credit card number verification failed.",
                                      "! Results | Please choose a provider."}));

  // Once the type is set, the card is charged and a reference comes back.
  card.card_type = "Visa";
  CardChargeResult charged = charger.Charge(1000, "Authorize");
  EXPECT_EQ(charged.status, CardChargeResult::Status::kCharged);
  EXPECT_FALSE(charged.reference.empty());
}

TEST_F(CardChargeTest, AccountsAreStoredEncipheredWithTheirOwnKey) {
  GatewayAccount paypal{
      Gateway::kPaypal,
      {"api-user", "secret-pass", "sig", "https://x", "1", "/certs/c.p12", "sigtext"}};
  ASSERT_TRUE(SaveGatewayAccount(data_folder(), paypal));
  // The account lives in PayAccount/paypal.dat in the data folder, and the password text must not
  // appear in it.
  std::string raw = ReadFile(data_folder() + "/PayAccount/paypal.dat");
  EXPECT_EQ(raw.find("secret-pass"), std::string::npos);
  // data[4] is stored as Data5, so stored field names count from one.
  EXPECT_NE(raw.find("Data5=1"), std::string::npos);  // the flag stays a plain number
  EXPECT_EQ(LoadGatewayAccount(data_folder(), Gateway::kPaypal).data, paypal.data);
  // Another key cannot read it back.
  MachineSettings().SetText("CardGatewayKeys", "Paypal", "another key");
  EXPECT_NE(LoadGatewayAccount(data_folder(), Gateway::kPaypal).data[1], "secret-pass");
}

TEST(GatewayAccountTest, ParameterTexts) {
  struct Case {
    const char* what;
    GatewayAccount account;
    std::string text;
  };
  // Each gateway builds its own key order from positional data: for kPaypal, data[4] "0" sends
  // data[2] as sig, while "1" sends data[6] as sig and data[5] as szCertificate; kPayflowPro with
  // data[5] "0" uses the live URL, and a value holding '&' gives an empty text; kThirdParty passes
  // data[0] through unchanged.
  const Case cases[] = {
      {"authorize", {Gateway::kAuthorize, {"l", "k", "u"}}, "login=l&transkey=k&url=u"},
      {"eway", {Gateway::kEway, {"id1", "u"}}, "id=id1&url=u"},
      {"paypal signature",
       {Gateway::kPaypal, {"us", "pw", "sg", "u", "0", "cert", "cs"}},
       "user=us&pass=pw&credential=0&sig=sg&url=u"},
      {"paypal certificate",
       {Gateway::kPaypal, {"us", "pw", "sg", "u", "1", "cert", "cs"}},
       "user=us&pass=pw&credential=1&sig=cs&szCertificate=cert&url=u"},
      {"payflow live",
       {Gateway::kPayflowPro, {"v", "us", "pw", "pa", "", "0"}},
       std::string("partner=pa&user=us&vendor=v&pwd=pw&url=") + kPayflowLiveUrl},
      {"payflow with & is empty", {Gateway::kPayflowPro, {"v", "u&s", "pw", "pa", "", "1"}}, ""},
      {"third party", {Gateway::kThirdParty, {"anything=1&b=2"}}, "anything=1&b=2"},
  };
  for (const Case& c : cases) EXPECT_EQ(AccountParameterText(c.account), c.text) << c.what;

  // data[5] "1" puts kPayflowPro in test mode, whose text uses a different key order, the test URL
  // and a trailing test=true.
  GatewayAccount payflow{Gateway::kPayflowPro, {"v", "us", "pw", "pa", "", "1"}};
  EXPECT_TRUE(InTestMode(payflow));
  EXPECT_EQ(
      PayflowTestParameterText(payflow),
      std::string("user=us&vendor=v&partner=pa&pwd=pw&url=") + kPayflowTestUrl + "&test=true");
}

TEST(GatewayAccountTest, OptionPageChecks) {
  // CheckGatewayAccount returns an error with a title and a message, or nothing for a usable
  // account; an unparsable URL is titled "Invalid URL".
  GatewayAccount bad_url{Gateway::kAuthorize, {"l", "k", "not a url"}};
  EXPECT_EQ(CheckGatewayAccount(bad_url)->message,
            "Please enter a valid URL, as described on the help page.");
  EXPECT_EQ(CheckGatewayAccount(bad_url)->title, "Invalid URL");
  // A kEway account with no URL is reported as not configured rather than as a bad URL.
  GatewayAccount incomplete{Gateway::kEway, {"id"}};
  EXPECT_EQ(CheckGatewayAccount(incomplete)->message,
            "This credit card gateway is not properly configured.");
  GatewayAccount good{Gateway::kAuthorize, {"l", "k", "https://gw.invalid/x"}};
  EXPECT_FALSE(CheckGatewayAccount(good));
}

}  // namespace
}  // namespace zentil
