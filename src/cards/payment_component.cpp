/*
 * Finds and loads a gateway's payment component library. The folder and file name come from
 * machine setting PaymentComponent, with defaults. Load refuses names that leave the folder and
 * requires a regular file. It then asks UntrustedReason about the folder and the file before
 * dlopen, and resolves the exported functions. The object owns the library handle and closes it on
 * destruction, so the function pointers it hands out work only while it lives.
 */
#include "cards/payment_component.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/paths.h"
#include "store/settings_store.h"

namespace zentil {
namespace {

constexpr char kComponentSettingsKey[] = "PaymentComponent";

template <typename Function>
Function Export(void* handle, const char* name) {
  // dlsym gives nullptr for a missing export; Load checks the required ones afterwards.
  return reinterpret_cast<Function>(dlsym(handle, name));
}

}  // namespace

std::string PaymentComponentFolder() {
  return MachineSettings().GetText(kComponentSettingsKey, "Path",
                                   JoinPath(CommonAppDataDir(), "Talvo Software/Components"));
}

std::string PaymentComponentFile(Gateway gateway) {
  return MachineSettings().GetText(kComponentSettingsKey, GatewayName(gateway),
                                   "libzentil-pay-" + GatewayRecordKey(gateway) + ".so");
}

std::string UntrustedReason(const std::string& path) {
  struct stat st;
  // lstat examines the link itself, so a symbolic link is reported as a link instead of being
  // followed.
  if (lstat(path.c_str(), &st) != 0) return "The payment component could not be found.";
  if (S_ISLNK(st.st_mode)) return "The payment component is a link; only real files are loaded.";
  // The owner must be root (uid 0) or this process's effective user.
  if (st.st_uid != 0 && st.st_uid != geteuid()) {
    return "The payment component belongs to another user and is not loaded.";
  }
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    return "The payment component can be changed by other users and is not loaded.";
  }
  // An empty text means no objection was found.
  return "";
}

std::unique_ptr<PaymentComponent> PaymentComponent::Load(const std::string& folder,
                                                         const std::string& file,
                                                         std::string* error) {
  // The file name must stay inside the folder.
  if (file.empty() || file.find('/') != std::string::npos || file == "." || file == "..") {
    *error = kComponentLoadError;
    return nullptr;
  }
  std::string path = JoinPath(folder, file);
  struct stat st;
  // stat follows links, so this only proves the target is a regular file; UntrustedReason then
  // refuses the path if it is itself a link.
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    *error = kComponentLoadError;
    return nullptr;
  }
  // The folder is judged before the file, so a bad folder's reason is the one reported.
  for (const std::string& part : {folder, path}) {
    std::string reason = UntrustedReason(part);
    if (!reason.empty()) {
      *error = reason;
      return nullptr;
    }
  }
  // RTLD_NOW resolves every symbol now, so a library with missing dependencies fails here rather
  // than during a charge; RTLD_LOCAL keeps its symbols from resolving those of other components.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    *error = kComponentLoadError;
    return nullptr;
  }
  std::unique_ptr<PaymentComponent> component(new PaymentComponent);
  // The handle is stored before the exports are checked, so returning nullptr below destroys the
  // object and closes the library.
  component->handle_ = handle;
  component->process_credit_card_ =
      Export<ZentilProcessCreditCardPayment>(handle, "ProcessCreditCardPayment");
  component->process_mag_stripe_ =
      Export<ZentilProcessMagStripePayment>(handle, "ProcessMagStripePayment");
  component->test_account_ = Export<ZentilTestAccount>(handle, "testAccount");
  // The swipe export is optional; the typed-card and test exports are required.
  if (component->process_credit_card_ == nullptr || component->test_account_ == nullptr) {
    *error = kComponentLoadError;
    return nullptr;
  }
  return component;
}

PaymentComponent::~PaymentComponent() {
  if (handle_ != nullptr) dlclose(handle_);
}

}  // namespace zentil
