#pragma once

#include <functional>
#include <glm/gtc/type_precision.hpp>
#include <string_view>
#include <vector>

#include "platform/graphics/texture.hpp"
#include "platform/text/font.hpp"

namespace zelk {

/// An opaque picture that is painted in memory and becomes a texture. Places are pixels from the top left.
class Picture {
public:
    using Colour = glm::vec3;

    /// `colourAt` gets each pixel's centre as a share of the width and height.
    Picture(int width, int height, const std::function<Colour(glm::vec2)>& colourAt);

    void fill(glm::ivec2 from, glm::ivec2 to, Colour colour);
    void fillDisc(glm::vec2 centre, float radius, Colour colour);

    /// Centres a line of text on a place, in a smaller size if it would be wider than `room`.
    void write(platform::Font& font, int size, glm::vec2 centre, float room, Colour colour, std::string_view text);

    platform::Texture toTexture() const;

private:
    void blend(int x, int y, Colour colour, float coverage);

    int width_;
    int height_;
    std::vector<glm::u8vec4> pixels_;
};

}  // namespace zelk
