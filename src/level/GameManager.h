#pragma once
// The level driver: keeps the wave system switched off until the level's dialogue has ended,
// then releases the ship and switches the waves on.
#include "level/DialogueScreen.h"
#include "platform/core/SceneObject.h"
#include "ship/PlayerMovement.h"

namespace game {

class GameManager : public platform::Component {
  public:
    QUORVANE_COMPONENT(GameManager)

    platform::Handle<DialogueScreen> dialogueScreen;
    /// The spawned ship's movement; set by the level start-up.
    platform::Handle<PlayerMovement> playerMovementInstance;

    void fields(platform::FieldVisitor& f) override;
    void operations(platform::OperationVisitor& ops) override;
    /// Switches the wave system on this object off, so that its first wave waits for the dialogue.
    void onCreate() override;

    /// Waits for the dialogue to end, releases the ship and switches the wave system on.
    platform::Sequence StartSequence();
    /// Starts StartSequence on this component (for a control to call).
    void StartGame();
};

}  // namespace game
