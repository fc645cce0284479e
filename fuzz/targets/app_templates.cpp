// Templates and scene files as the app reads them: the same target as
// templates.cpp with the app's component types registered too, seeded from
// the app's own scenes and templates.
#define FUZZ_WITH_APP_COMPONENTS 1
#include "fuzz/targets/templates.cpp"
