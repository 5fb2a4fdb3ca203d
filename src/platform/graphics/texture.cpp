/*
 * Creates a 2D texture with storage of a fixed size and fills it, whole or by rectangles, through
 * `update`. Format and filter are chosen once; `update` consults them again for the layout of the
 * bytes and for whether the smaller levels must be rebuilt. The constructor and `update` leave the
 * texture bound.
 */
#include "platform/graphics/texture.hpp"

#include <epoxy/gl.h>

namespace zelk::platform {
namespace {

// Levels 0 to 6: a side of 256 texels shrinks to 4 at the last one.
constexpr int kMipLevels = 7;

GLenum layoutOf(PixelFormat format) {
    switch (format) {
        case PixelFormat::Bgra: return GL_BGRA;
        case PixelFormat::Red: return GL_RED;
        default: return GL_RGBA;
    }
}

GLint minifierOf(Filter filter) {
    switch (filter) {
        case Filter::Nearest: return GL_NEAREST;
        case Filter::Linear: return GL_LINEAR;
        default: return GL_LINEAR_MIPMAP_LINEAR;
    }
}

}  // namespace

Texture::Texture(PixelFormat format, int width, int height, Filter filter, const void* pixels)
    : format_(format), filter_(filter), width_(width), height_(height) {
    GLuint name = 0;
    glGenTextures(1, &name);
    texture_ = {name, [](GLuint old) { glDeleteTextures(1, &old); }};
    bind();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minifierOf(filter));
    // Magnifying has no mipmap variants, so Mipmapped becomes plain linear here.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter == Filter::Nearest ? GL_NEAREST : GL_LINEAR);
    // Levels count from 0, hence the minus one. The limit also stops glGenerateMipmap from
    // building smaller levels.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, filter == Filter::Mipmapped ? kMipLevels - 1 : 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_MIRRORED_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_MIRRORED_REPEAT);
    // This only reserves storage. Pixels go in through `update`, so that the first picture gets
    // its row alignment and mipmaps the same way as later ones.
    glTexImage2D(GL_TEXTURE_2D, 0, format == PixelFormat::Red ? GL_R8 : GL_RGBA8, width, height, 0, layoutOf(format),
                 GL_UNSIGNED_BYTE, nullptr);
    if (pixels) update(0, 0, width, height, pixels);
}

void Texture::update(int x, int y, int width, int height, const void* pixels) {
    bind();
    // OpenGL assumes by default that rows start at multiples of 4 bytes. A Red picture 5 texels
    // wide would then be read 8 bytes a row instead of 5, and come out skewed.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, layoutOf(format_), GL_UNSIGNED_BYTE, pixels);
    // The whole chain is rebuilt from level 0, however small the rectangle was.
    if (filter_ == Filter::Mipmapped) glGenerateMipmap(GL_TEXTURE_2D);
}

void Texture::bind() const {
    glBindTexture(GL_TEXTURE_2D, texture_.name());
}

}  // namespace zelk::platform
