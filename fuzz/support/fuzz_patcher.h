// For the targets of the start-up patch's readers: a headless runtime, an
// object to run their routines on, no event log posts and no internet test.
#pragma once

#include "engine/core/component.h"
#include "engine/core/routine.h"

namespace fuzz {

/// The component the routines run on (made once, kept across scenes).
engine::Component& PatcherOwner();

/// Runs the routine to its end, or for at most 30 frames (then stops it).
void RunRoutine(engine::Component& owner, engine::Routine routine);

}  // namespace fuzz
