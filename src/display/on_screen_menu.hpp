#pragma once

#include <glm/vec2.hpp>
#include <string>

#include "display/window_options.hpp"

namespace zelk {

class RenderWindow;
class Texts;
class ViewSwitcher;

/// The menu of F12, and the settings that only it changes.
class OnScreenMenu {
public:
    enum class Item { Header, EyeDistance, ViewerDistance, Strength, Scale, Model, Dpi, MouseSpeed, Simple3D };

    OnScreenMenu(RenderWindow& renderer, ViewSwitcher& views, const Texts& texts, const WindowOptions& options,
                 glm::ivec2 clientSize);

    bool isOpen() const { return selection_ != kClosed; }
    void toggle();

    /// The cursor keys choose a line and change its value; other keys do nothing.
    void keyDown(int key);

    /// The window has a new size in pixels, and so in inches.
    void setClientSize(glm::ivec2 size);

    /// Has the renderer show the values as they are now.
    void updateMenuItems();

private:
    static constexpr int kClosed = -1;

    void moveSelection(int direction);
    void changeMenuItemValue(int direction);
    float& valueOf(Item item);
    std::string formatLine(int line);

    RenderWindow& renderer_;
    ViewSwitcher& views_;
    const Texts& texts_;
    uint64_t computer_;
    uint64_t configuration_;
    glm::ivec2 clientSize_;
    int selection_ = kClosed;
    float dpi_ = 96;
    float mouseSpeed_ = 1;
    bool simple3D_ = false;
};

}  // namespace zelk
