// URL parsing through libcurl's own parser, so that the transport policy
// judges a URL exactly as the transfer will read it ("http://a@b/" goes to b).
#pragma once

#include "engine/net/url_parts.h"

namespace engine::curl {

using engine::ParseUrl;
using engine::UrlParts;

}  // namespace engine::curl
