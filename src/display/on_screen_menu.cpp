/*
 * Runs a menu whose lines are described by one table of items, steps and ranges. Keys move the
 * selection or change the value behind it, which is passed on to the renderer, the computer or the
 * stereo projection. After that all texts are formatted anew and shown.
 */
#include "display/on_screen_menu.hpp"

#include <algorithm>

#include "display/render_window.hpp"
#include "display/view_switcher.hpp"
#include "platform/keys/virtual_keys.hpp"
#include "zelk/flat.h"

namespace zelk {
namespace {

using Item = OnScreenMenu::Item;

// Step and range stay 0 for lines that do not hold a number.
struct MenuLine {
    Item item;
    float step = 0;
    float lowest = 0;
    float highest = 0;
};

/// The texts have the same order.
constexpr MenuLine kLines[] = {
    {Item::Header},
    {Item::EyeDistance, 0.01f, -3.5f, 3.5f},
    {Item::ViewerDistance, 0.1f, -100, 100},
    {Item::Strength, 0.5f, 1, 100},
    {Item::Scale, 0.1f, 1, 100},
    {Item::Model, 0.1f, 85, 120},
    {Item::Dpi, 0.5f, 60, 500},
    {Item::Header},
    {Item::MouseSpeed, 0.1f, 0.2f, 2.5f},
    {Item::Header},
    {Item::Simple3D},
};
constexpr int kLineCount = std::size(kLines);

constexpr float kCentimetresPerInch = 2.54f;
constexpr char kSimple3DKey[] = "Simple3D";

}  // namespace

OnScreenMenu::OnScreenMenu(RenderWindow& renderer, ViewSwitcher& views, const Texts& texts,
                           const WindowOptions& options, glm::ivec2 clientSize)
    : renderer_(renderer),
      views_(views),
      texts_(texts),
      computer_(options.computer),
      configuration_(options.configuration),
      clientSize_(clientSize) {
    // The stereo projection needs the size before the first frame, and the window may never be resized.
    views_.setScreenSize(glm::vec2(clientSize_) / dpi_);
    int simple3D = 0;
    // A missing key counts as off.
    simple3D_ = getConfigurationBool(configuration_, kSimple3DKey, &simple3D) && simple3D;
    renderer_.setSimple3D(simple3D_);
}

void OnScreenMenu::toggle() {
    if (isOpen()) {
        selection_ = kClosed;
    } else {
        moveSelection(+1);
    }
    updateMenuItems();
}

void OnScreenMenu::keyDown(int key) {
    switch (key) {
        case platform::vk::kRight: changeMenuItemValue(+1); break;
        case platform::vk::kLeft: changeMenuItemValue(-1); break;
        case platform::vk::kDown: moveSelection(+1); break;
        case platform::vk::kUp: moveSelection(-1); break;
        default: return;
    }
    updateMenuItems();
}

// The first line is a header, so going up from the line below it closes the menu.
void OnScreenMenu::moveSelection(int direction) {
    // Skips headers: going down from Dpi at 6 passes 7 and stops at MouseSpeed at 8. The last line
    // must not be a header, since the limit would hold the selection there and the loop would not
    // end.
    do {
        selection_ = std::min(selection_ + direction, kLineCount - 1);
    } while (isOpen() && kLines[selection_].item == Item::Header);
}

// Needs an open menu, because `selection_` is used as an index into `kLines`.
void OnScreenMenu::changeMenuItemValue(int direction) {
    const MenuLine& line = kLines[selection_];
    // Either direction flips the switch. Of the values changed here, only this one is written to
    // the configuration.
    if (line.item == Item::Simple3D) {
        simple3D_ = !simple3D_;
        renderer_.setSimple3D(simple3D_);
        setConfigurationBool(configuration_, kSimple3DKey, simple3D_);
        return;
    }

    float& value = valueOf(line.item);
    // At a limit the value stays: a mouse speed of 2.5 plus 0.1 is still 2.5.
    value = std::clamp(value + direction * line.step, line.lowest, line.highest);
    switch (line.item) {
        // The screen size in inches depends on this value, so the stored pixel size is put through
        // again.
        case Item::Dpi: setClientSize(clientSize_); break;
        case Item::MouseSpeed:
            renderer_.setMouseSpeed(mouseSpeed_);
            setMouseSpeedFactor(computer_, mouseSpeed_);
            break;
        default: views_.updateStereoParameters(); break;
    }
}

// Gives a reference, so that the caller changes the stored value itself. The default is the mouse
// speed, so a new numeric item needs its own case or it would change that.
float& OnScreenMenu::valueOf(Item item) {
    StereoParameters& stereo = views_.stereoParameters();
    switch (item) {
        case Item::EyeDistance: return stereo.eyeDistance;
        case Item::ViewerDistance: return stereo.viewerDistance;
        case Item::Strength: return stereo.strength;
        case Item::Scale: return stereo.scale;
        case Item::Model: return stereo.model;
        case Item::Dpi: return dpi_;
        default: return mouseSpeed_;
    }
}

void OnScreenMenu::setClientSize(glm::ivec2 size) {
    clientSize_ = size;
    // Pixels over dots per inch: 1920 pixels at 96 are 20 inches, which the Dpi line also gives as
    // 50.8 centimetres.
    views_.setScreenSize(glm::vec2(size) / dpi_);
    updateMenuItems();
}

std::string OnScreenMenu::formatLine(int line) {
    const char* text = texts_.get(TextId::MenuLines, line);
    const Item item = kLines[line].item;
    switch (item) {
        case Item::Header: return text;
        case Item::Simple3D: return formatText(text, texts_.get(simple3D_ ? TextId::Normal : TextId::Smooth));
        case Item::Dpi:
            return formatText(text, dpi_, views_.screenSize().x, views_.screenSize().x * kCentimetresPerInch);
        default: return formatText(text, valueOf(item), valueOf(item) * kCentimetresPerInch);
    }
}

void OnScreenMenu::updateMenuItems() {
    std::vector<std::string> lines;
    for (int line = 0; line < kLineCount; ++line) lines.push_back(formatLine(line));
    // Also runs on closing, when the selection is `kClosed`.
    renderer_.showMenu(std::move(lines), selection_);
}

}  // namespace zelk
