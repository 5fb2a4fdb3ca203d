/*
 * Draws into renderbuffers of a framebuffer object and moves the result on. A multisampled picture
 * goes through `resolveInto` to a flat target, and a flat one to the window with `copyToWindow` or
 * to memory with `readPixels`. These calls change OpenGL's framebuffer bindings and do not restore
 * them, so `bind` is needed before drawing into a target again.
 */
#include "platform/graphics/render_target.hpp"

#include <epoxy/gl.h>

#include <algorithm>
#include <cassert>
#include <string>

namespace zelk::platform {
namespace {

constexpr int kSamples = 4;

}  // namespace

RenderTarget::RenderTarget(int width, int height, Kind kind) : width_(width), height_(height) {
    GLuint name = 0;
    glGenFramebuffers(1, &name);
    framebuffer_ = {name, [](GLuint old) { glDeleteFramebuffers(1, &old); }};
    glBindFramebuffer(GL_FRAMEBUFFER, name);

    const int samples = kind == Kind::Multisampled ? kSamples : 0;
    // With 0 samples the multisample call in `attach` allocates ordinary storage, so one path
    // serves both kinds.
    colour_ = attach(GL_COLOR_ATTACHMENT0, GL_RGBA8, samples);
    if (kind == Kind::Multisampled) depth_ = attach(GL_DEPTH_ATTACHMENT, GL_DEPTH_COMPONENT24, samples);
    // If this throws, the members made so far delete their driver objects.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        throw GraphicsError("cannot draw a picture of " + std::to_string(width) + " x " + std::to_string(height));
    }
    clear();
}

GpuObject RenderTarget::attach(unsigned attachment, unsigned format, int samples) const {
    GLuint name = 0;
    glGenRenderbuffers(1, &name);
    glBindRenderbuffer(GL_RENDERBUFFER, name);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, width_, height_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, name);
    return {name, [](GLuint old) { glDeleteRenderbuffers(1, &old); }};
}

void RenderTarget::bind() const {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_.name());
    glViewport(0, 0, width_, height_);
}

void RenderTarget::clear() const {
    bind();
    glClearColor(0, 0, 0, 1);
    // A flat target has no depth buffer, and clearing the depth then has no effect.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void RenderTarget::resolveInto(const RenderTarget& target) const {
    // Binding the target sets both the read and the draw framebuffer; `copyToBoundTarget` then
    // points only the reading side back at this picture. The other way round, the target would be
    // copied onto itself.
    target.bind();
    copyToBoundTarget(width_, height_);
}

void RenderTarget::copyToWindow(BackBuffer buffer, int width, int height) const {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (buffer != BackBuffer::Mono) glDrawBuffer(buffer == BackBuffer::Left ? GL_BACK_LEFT : GL_BACK_RIGHT);
    copyToBoundTarget(width, height);
}

void RenderTarget::copyToBoundTarget(int width, int height) const {
    // Equal sizes copy pixel for pixel. `resolveInto` always gets here with equal sizes, which
    // OpenGL demands when it resolves samples.
    const GLenum filter = width == width_ && height == height_ ? GL_NEAREST : GL_LINEAR;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_.name());
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width, height, GL_COLOR_BUFFER_BIT, filter);
}

void RenderTarget::readPixels(std::span<uint32_t> pixels) const {
    assert(pixels.size() == static_cast<size_t>(width_) * height_);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_.name());
    // This pair of formats packs a pixel into one 32-bit number with blue in the lowest byte and
    // alpha in the highest, whatever the byte order of the host.
    glReadPixels(0, 0, width_, height_, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels.data());

    const auto row = [&](int y) { return pixels.subspan(static_cast<size_t>(y) * width_, width_); };
    // OpenGL delivers the bottom row first. With a height of 5, rows 0 and 4 and rows 1 and 3
    // change places, and row 2 stays.
    for (int y = 0; y < height_ / 2; ++y) std::ranges::swap_ranges(row(y), row(height_ - 1 - y));
}

}  // namespace zelk::platform
