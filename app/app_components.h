// Registers every component type and resource kind of the app with the
// engine, so that templates and scene files can name them.
#pragma once

namespace Quorbel {

void RegisterAppComponents();

}  // namespace Quorbel
