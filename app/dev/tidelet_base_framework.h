// The life cycle of one play-through on top of the touch reading: when first
// started, load the variant's resources, play the content's music and start a
// new play-through (first logic, logic, a pause, the common ending view for
// three seconds, the activity's own ending). Every activity controller, the
// main menu and the video zone derive from it.
//
// Depends on the resource paths (QBListDataManager, QBResourceLoader), the
// sound manager, templates and the UI's Canvas (the ending view).
#pragma once

#include "app/dev/qb_base_framework.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace Quorbel::Dev {

class TideletBaseFramework : public QBBaseFramework {
 public:
  const char* TypeName() const override { return "TideletBaseFramework"; }
  /// Template field: "nIncludeContentsCount".
  void Deserialize(engine::FieldReader& in) override;
  /// Registers the type with the component registry (once per program).
  static void RegisterComponent();

  /// LoadResoures(nSceneIndex), the content's "bgm", then InitGame(). A
  /// derived controller with its own start step calls this one.
  void Start() override;

  // Added to the base's operations, in this order.
  /// Loads what variant `index` needs; the base needs nothing.
  virtual void LoadResoures(int index);
  /// Starts a new play-through; an earlier one still running is not stopped.
  virtual void InitGame();
  /// The tutorial or opening; the base ends at once.
  virtual engine::Routine CorGameFirstLogic();
  /// The play, ending when the play is over; the base ends at once.
  virtual engine::Routine CorGameLogic();
  /// The activity's own result screen; the base ends at once.
  virtual engine::Routine CorGameEnding();

  /// Shows the common ending view (built, with its sound, when none is shown)
  /// or hides it for good, so that the next show builds a fresh one.
  void ShowEnding(bool isShow);

  int IncludeContentsCount() const { return nIncludeContentsCount; }

  /// Number of variants the activity has; set in the activity template.
  int nIncludeContentsCount = 0;
  /// The ending view while it is shown.
  engine::Ref<engine::GameObject> endingObj;

 protected:
  engine::Routine CorGameLifeCycle();
};

}  // namespace Quorbel::Dev
