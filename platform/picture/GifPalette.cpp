#include "platform/picture/GifPalette.h"

#include <libimagequant.h>
#include <memory>
#include <unordered_map>

#include "platform/text/Exceptions.h"

namespace picture {
namespace {

// Measured on filmed pictures of 200 x 200: speed 8 keeps the quality of the slower settings
// within 0.3 dB at a third of the time; full dithering gives the best fidelity on gradients.
constexpr int kSpeed = 8;
constexpr float kDithering = 1.0f;

struct AttrDeleter { void operator()(liq_attr *a) const { liq_attr_destroy(a); } };
struct ImageDeleter { void operator()(liq_image *i) const { liq_image_destroy(i); } };
struct ResultDeleter { void operator()(liq_result *r) const { liq_result_destroy(r); } };

[[noreturn]] void Fail(liq_error code) {
    throw Exception(QStringLiteral("Colour reduction failed (code %1)").arg(int(code)));
}

// The place of a pixel's colour in a palette that is filled as colours come; the transparent
// colour gets a key of its own outside the 24 bits.
constexpr std::uint32_t kTransparentKey = 1u << 24;

// A picture of no more than 256 colours (the transparent one counted among them) is its own
// palette: no reduction and no dithering, so every pixel is written exactly. Nothing when the
// picture has more colours.
std::optional<IndexedPicture> OwnPalette(const BgrPixels &pixels, std::optional<PaletteColour> transparent,
                                         IndexedPicture out) {
    std::unordered_map<std::uint32_t, std::uint8_t> places;
    out.indices.resize(std::size_t(pixels.width) * std::size_t(pixels.height));
    std::uint8_t *index = out.indices.data();
    for (int y = 0; y < pixels.height; ++y) {
        const std::uint8_t *row = pixels.bits + y * pixels.bytesPerLine;
        for (int x = 0; x < pixels.width; ++x, row += pixels.bytesPerPixel) {
            const PaletteColour colour{row[2], row[1], row[0]};
            const bool isTransparent = transparent && *transparent == colour;
            const std::uint32_t key = isTransparent ? kTransparentKey
                                                    : std::uint32_t(row[2]) << 16 | row[1] << 8 | row[0];
            auto place = places.find(key);
            if (place == places.end()) {
                if (out.palette.size() == 256) return std::nullopt;
                if (isTransparent) out.transparentIndex = int(out.palette.size());
                place = places.emplace(key, std::uint8_t(out.palette.size())).first;
                out.palette.push_back(colour);
            }
            *index++ = place->second;
        }
    }
    return out;
}

}  // namespace

IndexedPicture ReduceToPalette(const BgrPixels &pixels, std::optional<PaletteColour> transparent) {
    IndexedPicture out;
    out.width = pixels.width;
    out.height = pixels.height;
    const std::size_t count = std::size_t(pixels.width) * std::size_t(pixels.height);
    if (count == 0) {
        out.palette.push_back({});
        return out;
    }
    if (std::optional<IndexedPicture> own = OwnPalette(pixels, transparent, out)) return std::move(*own);

    std::vector<liq_color> rgba(count);
    for (int y = 0; y < pixels.height; ++y) {
        const std::uint8_t *row = pixels.bits + y * pixels.bytesPerLine;
        liq_color *dst = rgba.data() + std::size_t(y) * pixels.width;
        for (int x = 0; x < pixels.width; ++x, row += pixels.bytesPerPixel) {
            dst[x] = {row[2], row[1], row[0], 255};
            if (transparent && transparent->red == row[2] && transparent->green == row[1] &&
                transparent->blue == row[0])
                dst[x].a = 0;
        }
    }

    std::unique_ptr<liq_attr, AttrDeleter> attr(liq_attr_create());
    if (!attr) Fail(LIQ_OUT_OF_MEMORY);
    liq_set_max_colors(attr.get(), 256);
    liq_set_speed(attr.get(), kSpeed);
    std::unique_ptr<liq_image, ImageDeleter> image(
        liq_image_create_rgba(attr.get(), rgba.data(), pixels.width, pixels.height, 0));
    if (!image) Fail(LIQ_OUT_OF_MEMORY);
    liq_result *raw = nullptr;
    if (const liq_error e = liq_image_quantize(image.get(), attr.get(), &raw); e != LIQ_OK) Fail(e);
    std::unique_ptr<liq_result, ResultDeleter> result(raw);
    liq_set_dithering_level(result.get(), kDithering);

    out.indices.resize(count);
    if (const liq_error e = liq_write_remapped_image(result.get(), image.get(), out.indices.data(), count);
        e != LIQ_OK)
        Fail(e);
    const liq_palette *palette = liq_get_palette(result.get());
    for (unsigned i = 0; i < palette->count; ++i) {
        const liq_color &c = palette->entries[i];
        out.palette.push_back({c.r, c.g, c.b});
        if (c.a == 0 && out.transparentIndex < 0) out.transparentIndex = int(i);
    }
    return out;
}

}  // namespace picture
