// The PostScript resource that prints the selected watermark: it replaces
// showpage by a procedure that draws the text first.
#pragma once

#include <string>

class KAVJobTicket;
class KAVWatermark;

namespace orlix {

enum class WatermarkTemplate {
  kJ,     // Japanese vertical-capable font, clear colour
  kJRgb,  // Japanese vertical-capable font, RGB colour
  kL,     // re-encoded Latin font, clear colour
  kLRgb,  // re-encoded Latin font, RGB colour
  kC,     // Chinese CID font, RGB colour
  kE,     // extended-Latin font for Russian, Turkish, Polish and Czech, RGB colour
};

// The printf format of a template.
const std::string& WatermarkTemplateText(WatermarkTemplate which);

// The template for a language version (the PPD's, "Japanese") and the
// watermark's font and colour choice.
WatermarkTemplate ChooseWatermarkTemplate(const char* language, const char* font_name, bool clear_color);

// Flags and offsets for a page orientation (1 portrait, 2 landscape,
// 3 reverse portrait, 4 reverse landscape) and the description's offsets.
struct WatermarkPlacement {
  bool landscape = false;
  bool inverse_landscape = false;
  int x_offset = 0;
  int y_offset = 0;

  bool operator==(const WatermarkPlacement&) const = default;
};
WatermarkPlacement PlaceWatermark(int orientation, int x, int y);

// The resource bytes must stay below this size; a longer one is dropped.
inline constexpr std::size_t kWatermarkResourceLimit = 5120;

// The filled resource for `watermark` on pages of `orientation` under the
// PPD language version `language`. Converts the watermark's text on first
// use (KAVWatermark::GetWMTextInHex).
std::string MakeWatermarkResource(KAVWatermark& watermark, int orientation, const char* language);

// Adds the resource at kSiteFeature when it is shorter than
// kWatermarkResourceLimit bytes; answers whether it was added.
bool AddWatermarkResource(KAVJobTicket& ticket, KAVWatermark& watermark, int orientation,
                          const char* language);

}  // namespace orlix
