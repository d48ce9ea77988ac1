/*
 * Builds the frame shared by the item and coupon dialogs, storing the business, the code being
 * edited and its tax settings, which are read once here.
 */
#include "ui/catalogue/catalogue_record_dialog.h"

namespace zentil {

// folder_ is a reference, so the Business must outlive the dialog.
CatalogueRecordDialog::CatalogueRecordDialog(const Business& folder, std::string code,
                                             const char* object_name, const char* new_title,
                                             const char* edit_title, QWidget* parent)
    : QDialog(parent),
      folder_(folder),
      original_code_(std::move(code)),
      taxes_(LoadTaxSettings(folder.path())) {
  setObjectName(object_name);
  setWindowTitle(original_code_.empty() ? new_title : edit_title);
}

}  // namespace zentil
