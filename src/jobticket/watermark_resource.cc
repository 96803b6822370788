/*
 * Builds the PostScript watermark resource that goes into a job ticket. Six printf templates are
 * derived once from two literal ones by swapping fragments. ChooseWatermarkTemplate picks one from
 * language, font and the clear-colour flag, and PlaceWatermark turns the orientation into
 * landscape flags and turned offsets. MakeWatermarkResource fills the chosen template through
 * Format. AddWatermarkResource adds the result at the feature site unless it reaches
 * kWatermarkResourceLimit. The installed PostScript wraps showpage to draw the mark on every page,
 * or only when the page count is 1 if first_page_only is set.
 */
#include "jobticket/watermark_resource.h"

#include <cstdarg>
#include <cstdio>
#include <string_view>

#include "jobticket/kav_job_ticket.h"
#include "jobticket/kav_watermark.h"
#include "util/log.h"

namespace orlix {

namespace {

// Template J: clear-colour text in a font that may need re-encoding, for
// Japanese vertical-capable fonts. Arguments: landscapeDoc, invLandscapeDoc,
// the font name four times, the hexadecimal text, the font size,
// landscapeDoc, invLandscapeDoc, the angle, XOffset, YOffset,
// waterMarkAllPages.
constexpr char kTemplateJ[] =
    "%%%%KAV Begin Watermark resource \n"
    " globaldict /landscapeDoc %s put \n"
    " globaldict /invLandscapeDoc %s put \n"
    " 20 dict begin \n"
    " /%s findfont /Encoding get StandardEncoding ne \n"
    " { /WatermarkFontName /%s def } \n"
    " { \n"
    " currentglobal true setglobal ISOLatin1Encoding dup length array copy \n"
    " /ISOLatin1EncodingCopy exch def setglobal \n"
    " ISOLatin1EncodingCopy 128 /Euro put \n"
    " /%s findfont dup length dict begin \n"
    " {1 index /FID ne {def} {pop pop} ifelse} forall \n"
    "                                                    end                                   \n"
    " /WatermarkFontName /%s           def \n"
    " } ifelse \n"
    " userdict /KAVWaterMark \n"
    " { \n"
    " 20 dict begin \n"
    " /Font WatermarkFontName def \n"
    " /Watermark <%s> def \n"
    " /FontSize %d def \n"
    " /WaterMarkColor { true setoverprint [ /Separation (Clear) /DeviceCMYK {0.0 0.0 0.0 0.0} ] setcolorspace 1.0 setcolor } bind def \n"
    " /landscapeDoc %s def \n"
    " /invLandscapeDoc %s def \n"
    " /Angle %.1f def \n"
    " landscapeDoc { /Angle Angle 90 add def } if \n"
    " invLandscapeDoc { /Angle Angle -90 add def } if \n"
    " /XOffset %d def \n"
    " /YOffset %d def \n"
    " gsave \n"
    " userdict /OrlixZKdict known \n"
    " { \n"
    " globaldict /AdobeInitMatrix get exec \n"
    " OrlixZKdict /GetPgNum get exec OrlixZKdict /OrlixBeginPage get exec \n"
    " userdict /origSizeW get 2 div XOffset add userdict /origSizeH get 2 div YOffset add translate \n"
    " } \n"
    " { \n"
    " initmatrix clippath pathbbox \n"
    " /MaxY exch def /MaxX exch def /MinY exch def /MinX exch def \n"
    " MaxX 2 div MinX 2 div add XOffset add \n"
    " MaxY 2 div MinY 2 div add YOffset add translate } ifelse \n"
    " Angle rotate Font findfont FontSize scalefont setfont WaterMarkColor \n"
    " Watermark stringwidth pop 2 div neg FontSize 3 div neg moveto \n"
    " Watermark show \n"
    " grestore \n"
    " end \n"
    " } bind put \n"
    " globaldict /pageCount 0 put \n"
    " globaldict /waterMarkAllPages %s put \n"
    " userdict /KAVDRVRMACOriginalshowpage /showpage load put \n"
    " userdict /showpage \n"
    " { \n"
    " globaldict /pageCount globaldict /pageCount get 1 add put \n"
    " globaldict /pageCount get 1 eq \n"
    " globaldict /waterMarkAllPages get or \n"
    " { \n"
    " userdict /KAVWaterMark get exec \n"
    " } if \n"
    " userdict /KAVDRVRMACOriginalshowpage get exec \n"
    " } bind put \n"
    " %%%%KAV End Watermark resource \n";

// Template C: RGB text in a composed CID font, for Chinese. Arguments:
// landscapeDoc, invLandscapeDoc, the font name twice, the hexadecimal text,
// the font size, red, green, blue, landscapeDoc, invLandscapeDoc, the angle,
// XOffset, YOffset, waterMarkAllPages.
constexpr char kTemplateC[] =
    "%%%%KAV Begin Watermark resource \n"
    " globaldict /landscapeDoc %s put \n"
    " globaldict /invLandscapeDoc %s put \n"
    " userdict /KAVWaterMark \n"
    " { \n"
    " 20 dict begin \n"
    " { \n"
    " (Resource/AcroCIDFont/%s) run \n"
    " /Font /GB-EUC-H [/%s] composefont pop \n"
    " } stopped { \n"
    " pop  \n"
    " /Font /Helvetica def \n"
    " } if \n"
    " /Watermark <%s> def /FontSize %d def  \n"
    " /WaterMarkColor {%1.2f %1.2f %1.2f setrgbcolor} bind def \n"
    " /landscapeDoc %s def \n"
    "  /invLandscapeDoc %s def \n"
    " /Angle %.1f def \n"
    " landscapeDoc { /Angle Angle 90 add def } if \n"
    " invLandscapeDoc { /Angle Angle -90 add def } if \n"
    " /XOffset %d def /YOffset %d def gsave \n"
    " userdict /OrlixZKdict known \n"
    " { \n"
    " globaldict /AdobeInitMatrix get exec \n"
    " OrlixZKdict /GetPgNum get exec OrlixZKdict /OrlixBeginPage get exec \n"
    " userdict /origSizeW get 2 div XOffset add \n"
    " userdict /origSizeH get 2 div YOffset add translate \n"
    " } \n"
    " { \n"
    " initmatrix \n"
    " clippath pathbbox /MaxY exch def /MaxX exch def /MinY exch def /MinX exch def \n"
    " MaxX 2 div MinX 2 div add XOffset add MaxY 2 div MinY 2 div add YOffset add translate } ifelse \n"
    " Angle rotate \n"
    " /Font findfont FontSize scalefont setfont WaterMarkColor \n"
    " Watermark stringwidth pop 2 div neg FontSize 3 div neg moveto Watermark show \n"
    " grestore end \n"
    " } bind put \n"
    " globaldict /pageCount 0 put \n"
    " globaldict /waterMarkAllPages %s put \n"
    " userdict /KAVDRVRMACOriginalshowpage /showpage load put \n"
    " userdict /showpage \n"
    " { \n"
    " globaldict /pageCount globaldict /pageCount get 1 add put \n"
    " globaldict /pageCount get 1 eq \n"
    " globaldict /waterMarkAllPages get or \n"
    " { \n"
    " userdict /KAVWaterMark get exec \n"
    " } if \n"
    " userdict /KAVDRVRMACOriginalshowpage get exec \n"
    " } bind put \n"
    " %%%%KAV End Watermark resource \n";

// Must equal template J's WaterMarkColor line byte for byte, since ReplaceOnce leaves the text
// unchanged when the fragment is absent.
constexpr char kClearColorProc[] =
    "/WaterMarkColor { true setoverprint [ /Separation (Clear) /DeviceCMYK {0.0 0.0 0.0 0.0} ] "
    "setcolorspace 1.0 setcolor } bind def";
// Brings three %1.2f conversions, hence red, green and blue after the size in the RGB cases; red
// 255 prints as 1.00, 128 as 0.50.
constexpr char kRgbColorProc[] = "/WaterMarkColor {%1.2f %1.2f %1.2f setrgbcolor} bind def";

// Template L completes the re-encoding branch of template J: the font gets
// ISO Latin 1 with /Euro at 128 under the name "<font>-ISOLatin1".
constexpr char kPlainFontBranch[] =
    " forall \n"
    "                                                    end                                   \n"
    " /WatermarkFontName /%s           def \n"
    " } ifelse \n";
// Replaces the plain branch, including its padded end line, with one that defines the copy as
// "<font>-ISOLatin1"; its two %s against the plain branch's one give L five font-name arguments to
// J's four.
constexpr char kReencodedFontBranch[] =
    " forall \n"
    " /Encoding ISOLatin1EncodingCopy def currentdict \n"
    " end /%s-ISOLatin1 exch definefont pop \n"
    " /WatermarkFontName /%s-ISOLatin1 def \n"
    " } ifelse \n";

// Template E is C with its font read from the KAVFont resource and composed with the UTF-8 CMap
// instead of GB-EUC-H; the arguments stay the same.
constexpr char kCidFontResource[] = "(Resource/AcroCIDFont/%s) run";
constexpr char kKavFontResource[] = "(Resource/KAVFont/%s) run";
constexpr char kGbComposite[] = "/Font /GB-EUC-H [/%s] composefont pop";
constexpr char kUtf8Composite[] = "/Font /KAVMyriad-Latin-Extended-A-UTF8 [/%s] composefont pop";

// Only the first occurrence is replaced; taking the text by value lets calls nest, as the members
// below do.
std::string ReplaceOnce(std::string text, std::string_view from, std::string_view to) {
  const std::size_t at = text.find(from);
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// Members initialise in declaration order, so j and c exist before the variants built from them;
// moving a variant above its source would read an empty string.
struct Templates {
  std::string j = kTemplateJ;
  std::string j_rgb = ReplaceOnce(j, kClearColorProc, kRgbColorProc);
  std::string l = ReplaceOnce(j, kPlainFontBranch, kReencodedFontBranch);
  std::string l_rgb = ReplaceOnce(l, kClearColorProc, kRgbColorProc);
  std::string c = kTemplateC;
  std::string e = ReplaceOnce(ReplaceOnce(c, kCidFontResource, kKavFontResource), kGbComposite, kUtf8Composite);
};

const Templates& AllTemplates() {
  // Built once on first use and kept for the program's life, so references and c_str pointers into
  // it stay valid.
  static const Templates templates;
  return templates;
}

// One vsnprintf into a buffer of the size of the largest resource the
// ticket takes; only a longer text is measured and written again.
std::string Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  // Holds the limit in characters plus the terminator std::string keeps, which is why vsnprintf
  // gets size() + 1.
  std::string text(kWatermarkResourceLimit, '\0');
  const int length = std::vsnprintf(text.data(), text.size() + 1, format, args);
  va_end(args);
  // Negative means an encoding error, zero an empty result; both give an empty string.
  if (length <= 0) {
    text.clear();
  } else if (static_cast<std::size_t>(length) <= kWatermarkResourceLimit) {
    text.resize(static_cast<std::size_t>(length));
  } else {
    // Output longer than the buffer was truncated, so it grows to the reported length and formats
    // again from the copied va_list, since args was consumed.
    text.resize(static_cast<std::size_t>(length));
    std::vsnprintf(text.data(), text.size() + 1, format, again);
  }
  va_end(again);
  return text;
}

bool Contains(const std::string& text, const char* part) {
  return text.find(part) != std::string::npos;
}

const char* Word(bool flag) { return flag ? "true" : "false"; }

}  // namespace

// Returns a reference into the shared templates; the return after the switch covers a value
// outside the listed cases.
const std::string& WatermarkTemplateText(WatermarkTemplate which) {
  const Templates& t = AllTemplates();
  switch (which) {
    case WatermarkTemplate::kJ: return t.j;
    case WatermarkTemplate::kJRgb: return t.j_rgb;
    case WatermarkTemplate::kL: return t.l;
    case WatermarkTemplate::kLRgb: return t.l_rgb;
    case WatermarkTemplate::kC: return t.c;
    case WatermarkTemplate::kE: return t.e;
  }
  return t.l;
}

// Same order as WatermarkTextEncoding, so the hex text's encoding fits the template's font. C and
// E have no clear-colour form, so they print in RGB even when clear colour is set.
WatermarkTemplate ChooseWatermarkTemplate(const char* language, const char* font_name, bool clear_color) {
  const std::string_view lang = language != nullptr ? language : "";
  if (lang == "Japanese" && IsVerticalCapableFont(font_name)) {
    return clear_color ? WatermarkTemplate::kJ : WatermarkTemplate::kJRgb;
  }
  if (lang == "Chinese") return WatermarkTemplate::kC;
  if (lang == "Russian" || lang == "Turkish" || lang == "Polish" || lang == "Czech") return WatermarkTemplate::kE;
  return clear_color ? WatermarkTemplate::kL : WatermarkTemplate::kLRgb;
}

// Orientation 2 sets the landscape flag and turns (x, y) = (100, 50) into (-50, 100); orientation
// 4 sets inverse landscape and gives (50, -100); anything else passes them through.
WatermarkPlacement PlaceWatermark(int orientation, int x, int y) {
  switch (orientation) {
    case 2: return {true, false, -y, x};
    case 4: return {false, true, y, -x};
    default: return {false, false, x, y};
  }
}

std::string MakeWatermarkResource(KAVWatermark& watermark, int orientation, const char* language) {
  const WatermarkPlacement place = PlaceWatermark(orientation, watermark.x_offset(), watermark.y_offset());
  const char* landscape = Word(place.landscape);
  const char* inverse = Word(place.inverse_landscape);
  const char* all_pages = Word(!watermark.first_page_only());
  // Tenths become degrees for %.1f, e.g. 450 prints as 45.0; the PostScript then adds 90 or -90
  // for landscape pages.
  const double angle = watermark.angle_tenths() / 10.0;
  // From 0–255 to the 0–1 range setrgbcolor takes.
  const double red = watermark.red() / 255.0;
  const double green = watermark.green() / 255.0;
  const double blue = watermark.blue() / 255.0;
  const int size = watermark.font_size();

  const WatermarkTemplate which =
      ChooseWatermarkTemplate(language, watermark.font_name().c_str(), watermark.clear_color());
  // Converts the watermark's stored text in place and caches the hex, so only the first resource
  // made from a watermark uses this language and font.
  const std::string hex = watermark.GetWMTextInHex(language, watermark.font_name().c_str());
  const char* format = WatermarkTemplateText(which).c_str();

  // A copy, because C and E may put another font name here while the watermark keeps its own.
  std::string font = watermark.font_name();
  const char* f = font.c_str();
  switch (which) {
    case WatermarkTemplate::kJ:
      // Arguments match the template's conversions one for one; vsnprintf has no check, so any
      // template change needs the same change in these lists.
      return Format(format, landscape, inverse, f, f, f, f, hex.c_str(), size, landscape, inverse, angle,
                    place.x_offset, place.y_offset, all_pages);
    case WatermarkTemplate::kJRgb:
      return Format(format, landscape, inverse, f, f, f, f, hex.c_str(), size, red, green, blue, landscape,
                    inverse, angle, place.x_offset, place.y_offset, all_pages);
    case WatermarkTemplate::kL:
      // The L forms take a fifth font name for the re-encoding branch.
      return Format(format, landscape, inverse, f, f, f, f, f, hex.c_str(), size, landscape, inverse, angle,
                    place.x_offset, place.y_offset, all_pages);
    case WatermarkTemplate::kLRgb:
      return Format(format, landscape, inverse, f, f, f, f, f, hex.c_str(), size, red, green, blue, landscape,
                    inverse, angle, place.x_offset, place.y_offset, all_pages);
    case WatermarkTemplate::kC:
    case WatermarkTemplate::kE:
      // E always uses MyriadPro-Regular; C narrows a name containing either Adobe CID font name to
      // that exact name and otherwise passes it unchanged.
      if (which == WatermarkTemplate::kE) {
        font = "MyriadPro-Regular";
      } else if (Contains(font, "AdobeHeitiStd-Regular")) {
        font = "AdobeHeitiStd-Regular";
      } else if (Contains(font, "AdobeSongStd-Light")) {
        font = "AdobeSongStd-Light";
      }
      // Refreshed because the assignment above may have moved the string's buffer.
      f = font.c_str();
      return Format(format, landscape, inverse, f, f, hex.c_str(), size, red, green, blue, landscape, inverse,
                    angle, place.x_offset, place.y_offset, all_pages);
  }
  // Reached only for a value outside the enum's listed cases, giving an empty resource.
  return std::string();
}

bool AddWatermarkResource(KAVJobTicket& ticket, KAVWatermark& watermark, int orientation,
                          const char* language) {
  const std::string resource = MakeWatermarkResource(watermark, orientation, language);
  // The limit is exclusive: a resource of exactly kWatermarkResourceLimit bytes is refused, though
  // Format's buffer holds it.
  if (resource.size() >= kWatermarkResourceLimit) {
    LogLine(LogLevel::kWarning,
            "watermark resource is " + std::to_string(resource.size()) + " bytes long; left out");
    return false;
  }
  ticket.Add(kSiteFeature, resource);
  return true;
}

}  // namespace orlix
