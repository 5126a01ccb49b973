// Model drawing state: the colour the model draws with. Main thread only.
#include "gfx/shader_mgr.h"
#include "models/model.h"

void Model::setupDraw() {
    ShaderMgr* renderer = ShaderMgr::instance();
    renderer->pushColor();
    renderer->setColor(ColorRgba{colour[0], colour[1], colour[2], colour[3]});
}

void Model::endDraw() {
    ShaderMgr::instance()->popColor();
}
