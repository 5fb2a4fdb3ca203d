/*
 * Finds an installed font through Fontconfig, opens it with FreeType and turns characters into
 * grey pictures. The constructor searches once and keeps the open face, on which the drawing and
 * the measures then work. Drawing changes the size and pen shift of that shared face, so calls on
 * one font must not overlap. The UTF-8 decoder needs no font and yields code points to draw.
 */
#include "platform/text/font.hpp"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <bit>
#include <stdexcept>

namespace zelk::platform {
namespace {

// unique_ptr does not call this for null, so a library object that was never created needs no
// clean-up.
template <auto destroy>
struct Destroyer {
    void operator()(auto* object) const { destroy(object); }
};

template <typename T, auto destroy>
using Owned = std::unique_ptr<T, Destroyer<destroy>>;

struct FontFile {
    std::string path;
    int index = 0;
};

// The path is empty when Fontconfig fails or finds nothing; the constructor then cannot open it
// and throws.
FontFile findFont(const std::string& family, Font::Style style) {
    // A configuration of our own leaves the host program's alone.
    const Owned<FcConfig, FcConfigDestroy> config(FcInitLoadConfigAndFonts());
    const Owned<FcPattern, FcPatternDestroy> wanted(FcPatternCreate());
    if (!config || !wanted) return {};

    FcPatternAddString(wanted.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(wanted.get(), FC_WEIGHT, style == Font::Style::Regular ? FC_WEIGHT_REGULAR : FC_WEIGHT_BOLD);
    FcPatternAddInteger(wanted.get(), FC_SLANT, style == Font::Style::BoldItalic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(wanted.get(), FC_SCALABLE, FcTrue);
    // Both substitutions must precede the match: they apply the configured rules and fill in what
    // the pattern leaves open.
    FcConfigSubstitute(config.get(), wanted.get(), FcMatchPattern);
    FcDefaultSubstitute(wanted.get());

    FcResult result = FcResultNoMatch;
    const Owned<FcPattern, FcPatternDestroy> match(FcFontMatch(config.get(), wanted.get(), &result));
    FcChar8* path = nullptr;
    if (!match || FcPatternGetString(match.get(), FC_FILE, 0, &path) != FcResultMatch) return {};

    // The text belongs to the match, so it is copied before the match goes.
    FontFile file{reinterpret_cast<const char*>(path)};
    FcPatternGetInteger(match.get(), FC_INDEX, 0, &file.index);
    return file;
}

}  // namespace

struct Font::Face {
    // Members are destroyed in reverse order, so the face goes before the library that it belongs
    // to.
    Owned<FT_LibraryRec_, FT_Done_FreeType> library;
    Owned<FT_FaceRec_, FT_Done_Face> face;

    // With 2048 units to the em, 1900 units at size 16 give 30400 / 2048, about 14.8 pixels.
    float toPixels(int fontUnits, int size) const { return static_cast<float>(fontUnits * size) / face->units_per_EM; }
};

Font::Font(const std::string& family, Style style) : face_(std::make_unique<Face>()) {
    const FontFile file = findFont(family, style);
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    const bool opened =
        FT_Init_FreeType(&library) == 0 && FT_New_Face(library, file.path.c_str(), file.index, &face) == 0;
    // Owned before the check, so that the throw below still releases whatever was opened.
    face_->library.reset(library);
    face_->face.reset(face);
    if (!opened || !FT_IS_SCALABLE(face)) throw std::runtime_error("no font is installed to stand for " + family);
}

Font::~Font() = default;

Glyph Font::rasterise(char32_t character, int size, float shift) {
    FT_Face face = face_->face.get();
    // FreeType counts in 64ths of a pixel, so a shift of 0.25 becomes 16. The transform stays on
    // the face and is therefore set on every call.
    FT_Vector pen{static_cast<FT_Pos>(shift * 64), 0};
    FT_Set_Transform(face, nullptr, &pen);
    if (FT_Set_Pixel_Sizes(face, 0, size) != 0 ||
        FT_Load_Char(face, character, FT_LOAD_RENDER | FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT) != 0) {
        return {};
    }

    const FT_Bitmap& bitmap = face->glyph->bitmap;
    constexpr float kFixedPointOne = 65536;
    // The linear advance is 16.16 fixed point and not rounded by hinting: 491520 is 7.5 pixels.
    Glyph glyph{.left = face->glyph->bitmap_left,
                .top = face->glyph->bitmap_top,
                .width = static_cast<int>(bitmap.width),
                .height = static_cast<int>(bitmap.rows),
                .advance = static_cast<float>(face->glyph->linearHoriAdvance) / kFixedPointOne,
                .coverage = {}};
    for (int y = 0; y < glyph.height; ++y) {
        // Rows lie `pitch` bytes apart, which can be more than the width, so they are packed one
        // by one.
        const uint8_t* row = bitmap.buffer + y * bitmap.pitch;
        glyph.coverage.insert(glyph.coverage.end(), row, row + glyph.width);
    }
    return glyph;
}

float Font::ascent(int size) const {
    return face_->toPixels(face_->face->ascender, size);
}

float Font::lineHeight(int size) const {
    return face_->toPixels(face_->face->height, size);
}

std::u32string decodeUtf8(std::string_view text) {
    const auto isContinuation = [](char byte) { return (byte & 0xC0) == 0x80; };
    std::u32string characters;
    while (!text.empty()) {
        const auto lead = static_cast<uint8_t>(text.front());
        // The leading one bits give the length: two for 0xC3, none for ASCII.
        size_t length = std::countl_one(lead);
        char32_t character = lead;
        if (length >= 2 && length <= 4 && length <= text.size() &&
            std::all_of(text.begin() + 1, text.begin() + length, isContinuation)) {
            // For 0xC3 0xA9 the mask 0x1F leaves 3, and 3 << 6 | 0x29 is 0xE9, an "é".
            character &= 0x7F >> length;
            for (const char byte : text.substr(1, length - 1)) character = character << 6 | (byte & 0x3F);
        } else {
            // ASCII arrives here with length 0, which would never advance the loop.
            length = 1;
        }
        characters += character;
        text.remove_prefix(length);
    }
    return characters;
}

}  // namespace zelk::platform
