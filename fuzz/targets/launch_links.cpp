// Links that open the app (launch URLs and delivered links): decoded, split
// into pairs and an action name.
#include "app/util/qb_deep_link_parser.h"
#include "fuzz/support/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Quorbel::Util::QBDeepLinkParser parser(fuzz::Text(data, size));
  fuzz::Check(parser.IsVaildAction() || parser.diQuerys.empty(), "an invalid link carries no pairs");
  fuzz::Check(parser.actionName.find('/') == std::string::npos, "an action name has no slash");
  return 0;
}
