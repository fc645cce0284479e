// Launch links of tests. The desktop behaviour is already all the steering a
// test needs (set the launch URL, deliver links), so the fake is that class
// under the name tests look for.
#pragma once

#include "engine/platform/desktop/desktop_launch_links.h"

namespace engine {

class FakeLaunchLinks : public DesktopLaunchLinks {};

}  // namespace engine
