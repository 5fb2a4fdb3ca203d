#pragma once

namespace zelk::platform {

/// How triangles reach a target. Alpha is never written, so a target stays opaque.
struct DrawState {
    /// Only clockwise triangles are drawn, nearer ones hide farther ones, and the near and far planes cut nothing.
    bool solid = false;
    /// Colours are mixed with the target by their alpha.
    bool blended = false;
    /// A solid triangle is also drawn over what lies at exactly its depth.
    bool repaint = false;
};

void setDrawState(DrawState state);

}  // namespace zelk::platform
