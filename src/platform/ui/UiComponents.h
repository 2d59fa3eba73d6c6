#pragma once
// The UI room's component types, for whatever registers the engine's components.
namespace platform {

class ComponentTypes;

/// Registers the UI component types: UiCanvas, UiRect, PanelGroup, Image, Text, Button, Toggle,
/// ActionBinding, Joystick, RowLayout.
void registerUiComponents(ComponentTypes& types);

}  // namespace platform
