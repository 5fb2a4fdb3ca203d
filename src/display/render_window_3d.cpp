/*
 * Offers the window to the host as plain calls and passes each on to a DirectXWindow kept in a
 * Disposable. Calls fetch the window anew and check it, so after Dispose they do nothing or return
 * a fallback such as false, 0, -1 or DisplayMode::None. The display mode queries ask a shared list
 * and need no window. View modes are translated through a table, because the two enums have
 * different orders.
 */
#include <algorithm>

#include "display/directx_window.hpp"
#include "display/display_modes.hpp"
#include "host/disposable.hpp"
#include "zelk/host.hpp"

namespace ZelkRuntime {
namespace {

using zelk::ViewModes;

/// By RenderWindow3D::DisplayMode.
constexpr ViewModes kViewModes[] = {ViewModes::None,     ViewModes::Models2D, ViewModes::Screen2D,
                                    ViewModes::Screen3D, ViewModes::Edit3D,   ViewModes::ScreenDiagnostic};

}  // namespace

// Makes the holder and its window without opening it. The public constructor delegates to this one
// and then calls Open.
RenderWindow3D::RenderWindow3D() : m_pDirectXWindow(std::make_unique<zelk::Disposable<zelk::DirectXWindow>>()) {}

// Drive 9 has no model, so its events would change nothing.
RenderWindow3D::RenderWindow3D(bool enableStereo, int displayModeIndex, bool exclusivFullscreen,
                               uint64_t computerHandle, uint64_t drive8Handle, uint64_t /*drive9Handle*/,
                               uint64_t configHandle)
    : RenderWindow3D() {
    m_enableStereo = enableStereo;
    // The delegated constructor has finished by now, so the object counts as constructed. If Open
    // throws, the destructor still runs and disposes of the window.
    m_pDirectXWindow->get()->Open(
        {enableStereo, displayModeIndex, exclusivFullscreen, computerHandle, drive8Handle, configHandle});
}

RenderWindow3D::~RenderWindow3D() {
    Dispose();
}

void RenderWindow3D::Dispose() {
    // Taking the window out of the holder first means that a second call, such as the destructor's
    // after an explicit Dispose, finds nothing to close.
    if (const auto window = m_pDirectXWindow->take()) window->Close();
}

bool RenderWindow3D::WaitWindowReady() {
    const auto window = m_pDirectXWindow->get();
    return window && window->WaitWindowReady();
}

bool RenderWindow3D::IsStereoscopicDisplay() const {
    // Tells what the constructor was asked for, not what the display can do.
    // HasStereoscopicDisplay answers that.
    return m_enableStereo;
}

bool RenderWindow3D::HasStereoscopicDisplay() {
    // Renews the shared list before asking it. FindDisplayMode and GetDisplayMode use the list as
    // it stands, so an index may mean another mode after this call.
    return zelk::DisplayModeList::refreshShared().hasStereo();
}

int RenderWindow3D::FindDisplayMode(int width, int height, int fpsNumerator, int fpsDenumerator, bool stereo) {
    return zelk::DisplayModeList::shared().find(width, height, fpsNumerator, fpsDenumerator, stereo);
}

bool RenderWindow3D::GetDisplayMode(int index, int& width, int& height, int& fpsNumerator, int& fpsDenumerator,
                                    bool& stereo, bool& useable) {
    const auto listed = zelk::DisplayModeList::shared().at(index);
    // An unknown index still fills every output: sizes and rate become 0, and both flags come from
    // an empty entry.
    const zelk::DisplayModeEntry entry = listed.value_or(zelk::DisplayModeEntry{{0, 0, 0}, false});
    width = entry.mode.width;
    height = entry.mode.height;
    fpsNumerator = entry.mode.refreshRate;
    // Rates are whole numbers, so a listed 60 Hz mode gives 60/1, while an unknown index gives
    // 0/0.
    fpsDenumerator = listed ? 1 : 0;
    stereo = entry.stereo;
    useable = entry.isUsable();
    return listed.has_value();
}

RenderWindow3D::DisplayMode RenderWindow3D::GetViewMode() const {
    const auto window = m_pDirectXWindow->get();
    const ViewModes mode = window ? window->GetViewMode() : ViewModes::None;
    // The position in the table is the DisplayMode value, so Edit3D, fifth in the table, gives 4.
    // The search cannot run off the end, as the table has every ViewModes value.
    return static_cast<DisplayMode>(std::ranges::find(kViewModes, mode) - kViewModes);
}

RenderWindow3D::DisplayMode RenderWindow3D::SetViewMode(DisplayMode displayMode) {
    // Read before the switch and returned in any case, so after a refused value the caller gets
    // the mode that is still showing.
    const DisplayMode previous = GetViewMode();
    const auto window = m_pDirectXWindow->get();
    // None cannot be set, and values outside the enum are ignored, which also keeps the index
    // inside the table.
    if (window && displayMode > DisplayMode::None && displayMode <= DisplayMode::VICDebugger) {
        window->SetViewMode(kViewModes[static_cast<int>(displayMode)]);
    }
    return previous;
}

bool RenderWindow3D::LoadPreset(const std::string& presetFileName) {
    const auto window = m_pDirectXWindow->get();
    return window && window->LoadPreset(presetFileName);
}

bool RenderWindow3D::SavePreset(const std::string& presetFileName) {
    const auto window = m_pDirectXWindow->get();
    return window && window->SavePreset(presetFileName);
}

int RenderWindow3D::LoadKeyboardMapping(const std::string& fileName) {
    const auto window = m_pDirectXWindow->get();
    if (!window) return -1;
    // An empty name goes on as a null pointer and gives 1, whatever the window answers. With a
    // file name the window's own result comes back, and without a window it is -1.
    if (!fileName.empty()) return window->LoadKeyboardMapping(fileName.c_str());
    window->LoadKeyboardMapping(nullptr);
    return 1;
}

void RenderWindow3D::SetJoystick1(int mode) {
    if (const auto window = m_pDirectXWindow->get()) window->SetJoystick1(mode);
}

void RenderWindow3D::SetJoystick2(int mode) {
    if (const auto window = m_pDirectXWindow->get()) window->SetJoystick2(mode);
}

void RenderWindow3D::SetMouse(bool on) {
    if (const auto window = m_pDirectXWindow->get()) window->SetMouse(on);
}

void RenderWindow3D::Notify(uint64_t source, int key, void* data) {
    // Only whether the pointer is null matters: it serves as the on/off state and is not read
    // through.
    if (const auto window = m_pDirectXWindow->get()) window->Notify(source, key, data != nullptr);
}

void RenderWindow3D::OnDebugBreak(int rasterline, int rasterCycle) {
    if (const auto window = m_pDirectXWindow->get()) window->OnDebugBreak(rasterline, rasterCycle);
}

uint64_t RenderWindow3D::GetAudioCaptureHandle() const {
    const auto window = m_pDirectXWindow->get();
    // 0 means that there is no window to capture from.
    return window ? window->GetAudioCapture() : 0;
}

bool RenderWindow3D::StartEncoding(const std::string& captureFolder, const std::string& captureName,
                                   std::chrono::duration<double> /*maxDuration*/, int destWidth, int destHeight,
                                   int encodeInterval, double /*qualityFactor*/) {
    const auto window = m_pDirectXWindow->get();
    return window && window->StartEncoding({captureFolder, captureName, {destWidth, destHeight}, encodeInterval});
}

void RenderWindow3D::StopEncoding() {
    if (const auto window = m_pDirectXWindow->get()) window->StopEncoding();
}

bool RenderWindow3D::IsEncoding() const {
    const auto window = m_pDirectXWindow->get();
    return window && window->IsEncoding();
}

void RenderWindow3D::MoveWindow(int x, int y, int width, int height) {
    if (const auto window = m_pDirectXWindow->get()) window->MoveWindow({x, y, width, height});
}

void RenderWindow3D::GetWindowPos(int& x, int& y, int& width, int& height) const {
    const auto window = m_pDirectXWindow->get();
    // Without a window the outputs get the values of a default WindowRect, so the caller's
    // variables are written either way.
    const auto rect = window ? window->GetWindowPos() : zelk::platform::WindowRect{};
    x = rect.x;
    y = rect.y;
    width = rect.width;
    height = rect.height;
}

void RenderWindow3D::Focus() {
    if (const auto window = m_pDirectXWindow->get()) window->Focus();
}

}  // namespace ZelkRuntime
