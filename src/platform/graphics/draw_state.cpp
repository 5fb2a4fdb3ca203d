/*
 * Translates a DrawState into OpenGL's global state, switching each feature it covers on or off at
 * every call, so that no choice of the previous DrawState lingers.
 */
#include "platform/graphics/draw_state.hpp"

#include <epoxy/gl.h>

namespace zelk::platform {
namespace {

void setEnabled(GLenum feature, bool enabled) {
    enabled ? glEnable(feature) : glDisable(feature);
}

}  // namespace

void setDrawState(DrawState state) {
    setEnabled(GL_CULL_FACE, state.solid);
    setEnabled(GL_DEPTH_TEST, state.solid);
    setEnabled(GL_DEPTH_CLAMP, state.solid);
    glFrontFace(GL_CW);
    glDepthFunc(state.repaint ? GL_LEQUAL : GL_LESS);

    setEnabled(GL_BLEND, state.blended);
    // At a source alpha of 0.25, blending gives a quarter of the new colour plus three quarters of
    // the old; the factors 0 and 1 keep the target's own alpha.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
}

}  // namespace zelk::platform
