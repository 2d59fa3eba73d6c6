#pragma once
// The field of the field benchmark (FieldScenario.h) as the engine plays it: blocks, enemy ships
// and shots as scene objects with trigger colliders. Each ship asks its probe rays with
// castRayInBatch and its detection circle with askAhead / findInCircle, as EnemyAI does, and keeps
// what it was told and the contacts it heard; the shots are moved by their transforms.
#include <array>
#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "support/FieldScenario.h"
#include "support/TestGame.h"

namespace testing_support {

class FieldShip final : public platform::Component {
  public:
    QUORVANE_COMPONENT(FieldShip)

    field::Orbit orbit;
    /// Each probe's hits as the last step's batch answered them.
    std::array<std::vector<platform::RayHit>, field::kProbes> probes;
    /// The detection circle's slots and how many of them the last step's answer filled.
    std::array<platform::Handle<platform::Collider>, field::kDetectionSlots> nearest;
    int found = 0;
    /// Contacts heard so far, and a running hash of the names of the objects met, in order.
    long long contacts = 0;
    std::uint64_t contactHash = 0;

    void onCreate() override;
    void onPhysicsStep(float dt) override;
    void onTriggerContact(platform::Collider* other) override;

  private:
    int steps_ = 0;
    platform::CircleQuery detection_;
    platform::QueryFilter everything_;
};

/// Builds the field of `c` into a scene of `game` (blocks "block<i>", ships "ship<i>", shots
/// "shot<i>"), its world's queries answered by its grid or by Box2D's tree
/// (PhysicsWorld::setQueryGrid), and runs its warm-up steps. Returns the ships in order.
std::vector<FieldShip*> buildEngineField(TestGame& game, const field::Case& c, bool queryGrid = true);

}  // namespace testing_support
