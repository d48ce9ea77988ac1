// Sending a report away: the e-mail with the report's PDF attached and the
// fax through the gateway, the checks of the address and fax-number prompts,
// and the remembered recipients. The PDF is written to a temporary file that
// is removed once the send has finished. Blocking; run off the
// user-interface thread.
#ifndef ZENTIL_REPORTS_REPORT_MAIL_H_
#define ZENTIL_REPORTS_REPORT_MAIL_H_

#include <functional>
#include <optional>
#include <string>

#include "mail/mail_send.h"
#include "platform/field_error.h"
#include "reports/report.h"
#include "store/settings_store.h"

namespace zentil {

// Per-user values (key "Settings") remembering the last recipients.
inline constexpr char kReportEmailValue[] = "ReportEmail";
inline constexpr char kReportFaxValue[] = "ReportFax";
inline constexpr char kSavePdfFolderValue[] = "SavePDFFolder";

// The e-mail prompt: every comma-separated address must be valid.
std::optional<FieldError> CheckEmailPrompt(const std::string& addresses);
// The fax prompt: a number is required and holds digits only.
std::optional<FieldError> CheckFaxNumberPrompt(const std::string& number);

// The e-mail settings page: a reply-to address, when given, must be valid; a
// server is needed for logging on.
std::optional<FieldError> CheckMailSettingsForm(const MailSettings& settings);
// Whether the SMTP part changed, so that the server must be tried before the
// settings are stored.
bool SmtpSettingsChanged(const MailSettings& before, const MailSettings& after);

// "%s %s %s": the company name, the report title and the period line.
std::string ReportMailSubject(const std::string& company_name, const Report& report);
// The user's text (when typed) and the fixed attachment note.
std::string ReportMailBody(const std::string& company_name, const Report& report,
                           const std::string& user_text);

// Writes the report's PDF to `path`; false when it could not.
using ReportPdfWriter = std::function<bool(const Report& report, const std::string& path)>;

// A fresh temporary path "Zentil<n>.pdf" ("Zentil<n>fax.pdf" for a fax), or
// "<name>.pdf" when `name` is given, in the temporary folder.
std::string ReportTempPdfPath(const std::string& name, bool fax);

// E-mails the report as a PDF to `addresses` and remembers them; 0 when sent.
int EmailReport(const std::string& folder, const Report& report, const std::string& addresses,
                const std::string& user_text, const ReportPdfWriter& write_pdf,
                SettingsStore& settings, MailProgress& progress, const MailRouting& routing = {});

// Faxes the report as a PDF to `number` and remembers it; 0 when sent.
int FaxReport(const Report& report, const std::string& number, const ReportPdfWriter& write_pdf,
              SettingsStore& settings, MailProgress& progress, const MailRouting& routing = {});

}  // namespace zentil

#endif  // ZENTIL_REPORTS_REPORT_MAIL_H_
