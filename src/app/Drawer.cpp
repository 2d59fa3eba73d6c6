#include "app/Drawer.h"

#include "platform/Engine.h"
#include "platform/Quality.h"

namespace app {

Drawer::Drawer(Canvas& canvas, TextCache* text) : canvas_(canvas), text_(text) {}

void Drawer::flush(Mesh& mesh, Blend blend) {
    canvas_.drawMesh(mesh, blend);
    mesh.clear();
}

void Drawer::draw(platform::Engine& /*engine*/) {
    canvas_.clear(kBackground);
    const WorldView view(Vec2(0.0f), 5.0f, canvas_.width(), canvas_.height());
    stars_.draw(solid_, view, 1.0f);
    flush(solid_, Blend::Additive);
    if (text_) text_->endFrame();
}

}  // namespace app
