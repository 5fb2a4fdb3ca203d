#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "display/debugger/debugger_view.hpp"
#include "display/desk/drive_lights.hpp"
#include "display/desk/model_keyboard.hpp"
#include "display/frame_pool.hpp"
#include "display/frame_statistics.hpp"
#include "display/layers/layer_editor.hpp"
#include "display/projection.hpp"
#include "display/texts.hpp"
#include "platform/graphics/render_target.hpp"
#include "platform/window/window.hpp"

namespace zelk {

class EyeTarget;
class OverlayCanvas;

/// Draws the scene and the overlays of one window.
///
/// `InitDevice`, `Resize`, `Render`, `Present`, the display modes and the destructor need the window's thread. The
/// other members only change what the next `Render` draws, and may come from any thread that holds the owner's lock.
class RenderWindow {
public:
    /// With `stereo` both eyes are drawn, even where the window can show only the left one. With `useDisplayMode`
    /// fullscreen changes the display's mode.
    RenderWindow(platform::Window& window, bool stereo, bool useDisplayMode, KeyboardManager& keyboard,
                 const Texts& texts);
    ~RenderWindow();

    /// Makes everything on the GPU, at the window's size. Throws std::runtime_error.
    void InitDevice();

    /// Draws at the window's size from now on, in whatever display mode it is. Throws std::runtime_error.
    void Resize(int displayModeIndex);

    /// Goes fullscreen, or back for a negative index. False for an unknown index or when the display refuses.
    bool setDisplayMode(int index);
    bool isFullscreen() const { return window_.isFullscreen(); }

    bool IsStereoEnabled() const { return stereo_; }
    void setStereoParameters(const StereoParameters& parameters) { stereoParameters_ = parameters; }
    const StereoParameters& stereoParameters() const { return stereoParameters_; }

    void Render(RenderEye eye, const Frames& frames);

    /// Hands what was rendered to the window, whose next swap shows it.
    void Present(bool newFrame);

    /// What `Render` drew last for that eye, with the overlays.
    const platform::RenderTarget& picture(RenderEye eye) const;
    const FrameStatistics& statistics() const { return statistics_; }

    WorldPlacement& world() { return world_; }
    DebuggerView& debugger() { return debugger_; }

    /// Switching the layers on reads the remembered preset, and switching them off writes it.
    void setShow3D(bool on);
    bool getShow3D() const { return show3D_; }
    void setShowModels(bool on) { showModels_ = on; }
    void setShowEdit(bool on) { showEdit_ = on; }
    void setShowDiagnostics(bool on) { showDiagnostics_ = on; }
    void setShowStat(bool on) { showStat_ = on; }
    bool getShowStat() const { return showStat_; }
    bool toggleHelp() { return showHelp_ = !showHelp_; }

    LayerEditor& layerEditor() { return layerEditor_; }
    void setSimple3D(bool simple) { simple3D_ = simple; }

    /// Both remember the path, and give false when the file cannot be used. While the layers are off, a preset is only
    /// checked, and read when they come on.
    bool loadPreset(const std::string& path);
    bool savePreset(const std::string& path);

    /// A negative selection hides the menu.
    void showMenu(std::vector<std::string> lines, int selection);
    const std::vector<std::string>& menuLines() const { return menuLines_; }

    /// Takes an event of drive 8.
    void Notify(int code, bool on) { driveLights_.Notify(code, on); }

    /// In pixels of the window.
    void setMousePosition(glm::ivec2 pixel);
    bool isMouseOverKey() const { return hoveredKeys(RenderEye::Left).any(); }
    void setMouseSpeed(float speed) { mouseSpeed_ = speed; }
    float mouseSpeed() const { return mouseSpeed_; }

    // These two may change keys of the computer, so the caller has taken the machine lock.
    void setMouseButtonState(bool down);
    void releaseToggleKeys() { modelKeyboard_.releaseToggleKeys(); }

private:
    struct Device;

    SceneTransform transformFor(RenderEye eye) const;
    bool showsDesk() const { return showModels_ && !show3D_ && !showDiagnostics_; }
    KeySet hoveredKeys(RenderEye eye) const;
    void drawScreen(RenderEye eye, EyeTarget& target, const ScreenTextureBuffer* picture);
    void drawLayers(RenderEye eye, EyeTarget& target, const LayerTextureBuffer& frame);
    void drawVICDebugger(EyeTarget& target, const TraceSnapshot* trace);
    void drawOverlay(OverlayCanvas& canvas) const;

    platform::Window& window_;
    const Texts& texts_;
    const bool stereo_;
    const bool useDisplayMode_;

    std::unique_ptr<Device> device_;
    std::array<std::unique_ptr<EyeTarget>, 2> eyes_;
    glm::ivec2 windowSize_{1};
    glm::mat4 monoProjection_{1};
    StereoParameters stereoParameters_;
    WorldPlacement world_;

    bool show3D_ = false;
    bool showModels_ = true;
    bool showEdit_ = false;
    bool showDiagnostics_ = false;
    bool showStat_ = false;
    bool showHelp_ = false;
    std::vector<std::string> menuLines_;
    int menuSelection_ = -1;
    FrameStatistics statistics_;
    DebuggerView debugger_;

    LayerEditor layerEditor_;
    std::string presetPath_;
    bool simple3D_ = false;

    DriveLights driveLights_;
    ModelKeyboard modelKeyboard_;
    glm::ivec2 mousePixel_{-1};
    bool mouseDown_ = false;
    float mouseSpeed_ = 1;
};

}  // namespace zelk
