// The app's settings record (QBSettingAppInfo).
#include "app/util/qb_project_app_settings.h"
#include "fuzz/support/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (fuzz::QuietLog(), true);
  (void)quiet;
  std::string error;
  auto record = Quorbel::Util::QBProjectAppSettings::FromJson(std::string(fuzz::Text(data, size)), error);
  // Having neither a record nor a reason aborts the run; a record that comes with an error text
  // still passes.
  fuzz::Check(record.has_value() || !error.empty(), "a refused record says why");
  return 0;
}
