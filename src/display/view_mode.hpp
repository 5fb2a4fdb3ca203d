#pragma once

namespace zelk {

enum class ViewModes { None, Edit3D, Screen3D, Models2D, Screen2D, ScreenDiagnostic };

/// Whether the view shows the four layers rather than the finished picture.
constexpr bool showsLayers(ViewModes mode) {
    return mode == ViewModes::Edit3D || mode == ViewModes::Screen3D;
}

}  // namespace zelk
