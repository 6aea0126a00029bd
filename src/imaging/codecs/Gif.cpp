// GIF through giflib 5.2: the first frame on its logical screen when reading, one frame when
// writing.
//
// Reading walks the records with the low-level calls instead of DGifSlurp, so a file with
// thousands of frames or huge extension blocks costs nothing beyond the first image.

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>

#include "imaging/IEError.h"
#include "imaging/PixelConvert.h"
#include "imaging/codecs/Codecs.h"
#include "imaging/codecs/Quantize.h"

namespace pictaro::codecs {

namespace {

constexpr int kGraphicControl = GRAPHICS_EXT_FUNC_CODE;  // 0xF9
constexpr int kMaxGifSide = 65535;

// Falls back to the numeric code when giflib has no text for it, so every error message carries
// some reason.
std::string gifReason(int code) {
  const char* text = GifErrorString(code);
  return text ? text : "error " + std::to_string(code);
}

// ---------------------------------------------------------------------------------------------
// Reading

struct MemoryInput {
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
  std::size_t pos = 0;
};

// Read callback for giflib. It copies at most what is left after `pos`, so `pos` never passes
// `size`; at the end it returns fewer bytes than asked, or 0, and giflib treats that short read as
// a read failure.
int readFromMemory(GifFileType* gif, GifByteType* out, int count) {
  auto* in = static_cast<MemoryInput*>(gif->UserData);
  if (count <= 0) return 0;
  const std::size_t n = std::min(static_cast<std::size_t>(count), in->size - in->pos);
  std::memcpy(out, in->data + in->pos, n);
  in->pos += n;
  return static_cast<int>(n);
}

struct DecoderCloser {
  void operator()(GifFileType* gif) const {
    int error = 0;
    DGifCloseFile(gif, &error);
  }
};
using Decoder = std::unique_ptr<GifFileType, DecoderCloser>;

// A short read from `readFromMemory` shows up as D_GIF_ERR_READ_FAILED, so that code is reported
// as truncation; every other code, or 0 when there is no handle, is reported as damage with
// giflib's reason.
[[noreturn]] void failRead(const GifFileType* gif, const char* what) {
  const int code = gif ? gif->Error : 0;
  if (code == D_GIF_ERR_READ_FAILED) throw IEReadError(std::string("the GIF file is truncated (") + what + ")");
  throw IEReadError(std::string("damaged GIF file (") + what + ": " + gifReason(code) + ")");
}

// What precedes the first image: its graphic control extension, if any.
struct FirstFrame {
  int transparent = -1;  // transparent colour index, or -1
};

// Reads records up to and including the first image descriptor.
FirstFrame readToFirstImage(GifFileType* gif) {
  // Loops over records until the first image descriptor. Extensions are read and skipped, a
  // terminator before any image is an error, and any other record type is treated as damage.
  FirstFrame frame;
  for (;;) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif, &type) == GIF_ERROR) failRead(gif, "record");
    switch (type) {
      case IMAGE_DESC_RECORD_TYPE:
        if (DGifGetImageDesc(gif) == GIF_ERROR) failRead(gif, "image descriptor");
        return frame;
      case EXTENSION_RECORD_TYPE: {
        int code = 0;
        GifByteType* block = nullptr;
        if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) failRead(gif, "extension");
        // Only the last control block before the image counts.
        if (code == kGraphicControl && block && block[0] >= 4) {
          GraphicsControlBlock gcb;
          if (DGifExtensionToGCB(block[0], block + 1, &gcb) == GIF_OK) frame.transparent = gcb.TransparentColor;
        }
        // Drains the rest of the extension's sub-blocks; giflib sets `block` to null after the
        // last one, and the next record can only be read after that.
        while (block) {
          if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) failRead(gif, "extension");
        }
        break;
      }
      case TERMINATE_RECORD_TYPE: throw IEReadError("the GIF file holds no image");
      default: throw IEReadError("damaged GIF file (unknown record)");
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Writing

int writeToVector(GifFileType* gif, const GifByteType* data, int count) {
  // Write callback for giflib: it appends to the vector held in UserData. An exception must not
  // escape into giflib's C code, so an allocation failure returns 0 and giflib reports it as a
  // write error.
  auto* out = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
  if (count <= 0) return 0;
  try {
    out->insert(out->end(), data, data + count);
  } catch (const std::bad_alloc&) {
    return 0;  // giflib reports a write failure
  }
  return count;
}

struct EncoderCloser {
  void operator()(GifFileType* gif) const {
    int error = 0;
    EGifCloseFile(gif, &error);
  }
};
using Encoder = std::unique_ptr<GifFileType, EncoderCloser>;

struct MapCloser {
  void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};

[[noreturn]] void failWrite(const GifFileType* gif, const char* what) {
  throw IEWriteError(std::string("cannot encode GIF (") + what + ": " + gifReason(gif ? gif->Error : 0) + ")");
}

// The stream order of interlaced rows: every 8th from 0, every 8th from 4, every 4th from 2,
// every 2nd from 1.
template <class Visit>
void forEachRowInStreamOrder(int height, bool interlaced, Visit&& visit) {
  if (!interlaced) {
    for (int y = 0; y < height; ++y) visit(y);
    return;
  }
  // Example for height 10: pass 0 gives rows 0 and 8, pass 1 row 4, pass 2 rows 2 and 6, pass 3
  // rows 1, 3, 5, 7 and 9. Passes whose start row is at or past `height` visit nothing.
  static constexpr int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass)
    for (int y = kStart[pass]; y < height; y += kStep[pass]) visit(y);
}

// The image as palette indices with the colour map to write and the transparent index.
struct IndexedImage {
  TIEBitmap pixels;  // ie8p
  int mapSize = 2;   // a power of two, 2..256
  int transparent = -1;
};

int mapSizeFor(int entries) {
  // Smallest power of two that is at least `entries`, never below 2: 1 gives 2, 3 gives 4, 200
  // gives 256. The result is later passed to GifMakeMapObject as the colour map size.
  int size = 2;
  while (size < entries) size *= 2;
  return size;
}

// Alpha below 128 counts as transparent, the same threshold the writers use when they mark pixels
// with the transparent index.
bool hasTransparency(const TIEBitmap& b) {
  const TIEBitmap* alpha = b.AlphaChannelOrNull();
  if (!alpha) return false;
  for (int y = 0; y < b.Height(); ++y) {
    const std::uint8_t* a = alpha->Scanline(y);
    for (int x = 0; x < b.Width(); ++x)
      if (a[x] < 128) return true;
  }
  return false;
}

// From an image whose pixels already are indices (ie8p, or ie8g/ie1g read as indices into a
// gray or two-colour palette). Fails (returns false) when transparency needs an index and
// opaque pixels use all 256.
bool indexedFromIndices(const TIEBitmap& b, IndexedImage& out) {
  const int w = b.Width(), h = b.Height();
  const TIEBitmap* alpha = b.AlphaChannelOrNull();
  const bool transparency = hasTransparency(b);
  // `used` records only the indices of opaque pixels, so an index that appears only under
  // transparent pixels can still become the transparent index.
  std::array<bool, 256> used{};
  int maxIndex = 0;
  out.pixels.allocate(w, h, ie8p);
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* a = alpha ? alpha->Scanline(y) : nullptr;
    std::uint8_t* dst = out.pixels.Scanline(y);
    for (int x = 0; x < w; ++x) {
      const std::uint8_t index = b.PixelFormat() == ie1g ? (b.getBit(x, y) ? 1 : 0) : b.Scanline(y)[x];
      dst[x] = index;
      // `a` is non-null here, because `transparency` is true only when an alpha channel exists.
      if (transparency && a[x] < 128) continue;
      used[index] = true;
      maxIndex = std::max<int>(maxIndex, index);
    }
  }
  if (b.PixelFormat() == ie8p) {
    out.pixels.Palette() = b.Palette();
  } else if (b.PixelFormat() == ie1g) {
    out.pixels.Palette()[1] = TRGB{255, 255, 255};
    maxIndex = std::max(maxIndex, 1);
  } else {
    // Gray indices map to a gray ramp, so index v is the colour (v, v, v).
    for (int i = 0; i < 256; ++i) {
      const auto v = static_cast<std::uint8_t>(i);
      out.pixels.Palette()[i] = TRGB{v, v, v};
    }
  }
  // Example: opaque pixels use indices 0..5, so maxIndex is 5. With transparency the first unused
  // index is 6, entries becomes 7, and the map size is 8.
  int entries = maxIndex + 1;
  if (transparency) {
    const auto free = std::find(used.begin(), used.end(), false);
    if (free == used.end()) return false;
    out.transparent = static_cast<int>(free - used.begin());
    entries = std::max(entries, out.transparent + 1);
    for (int y = 0; y < h; ++y) {
      const std::uint8_t* a = alpha->Scanline(y);
      std::uint8_t* dst = out.pixels.Scanline(y);
      for (int x = 0; x < w; ++x)
        if (a[x] < 128) dst[x] = static_cast<std::uint8_t>(out.transparent);
    }
  }
  out.mapSize = mapSizeFor(entries);
  return true;
}

// From a true-colour image: its exact colours when few enough, else reduced.
void indexedFromColours(const TIEBitmap& rgb, IndexedImage& out) {
  const bool transparency = hasTransparency(rgb);
  // With transparency it passes 255 instead of 256, and the index just after the last colour
  // (`q.colours`) becomes the transparent one. Example: 255 colours give transparent 255, 256
  // entries and a 256-entry map.
  TIEQuantized q = IEQuantize(rgb, transparency ? 255 : 256, transparency ? rgb.AlphaChannelOrNull() : nullptr, 128);
  out.pixels = std::move(q.image);
  int entries = q.colours;
  if (transparency) {
    out.transparent = q.colours;
    entries = q.colours + 1;
    const TIEBitmap* alpha = rgb.AlphaChannelOrNull();
    for (int y = 0; y < rgb.Height(); ++y) {
      const std::uint8_t* a = alpha->Scanline(y);
      std::uint8_t* dst = out.pixels.Scanline(y);
      for (int x = 0; x < rgb.Width(); ++x)
        if (a[x] < 128) dst[x] = static_cast<std::uint8_t>(out.transparent);
    }
  }
  out.mapSize = mapSizeFor(entries);
}

// A palette or gray image whose 256 values are all taken by opaque pixels has no index left
// for transparency; it goes through colour reduction like a true-colour image.
TIEBitmap indexedToColours(const TIEBitmap& b) {
  // Pixels are stored as B, G, R bytes. For ie1g the scanline byte is not used: each bit becomes 0
  // or 255 gray.
  TIEBitmap rgb(b.Width(), b.Height(), ie24RGB);
  for (int y = 0; y < b.Height(); ++y) {
    const std::uint8_t* src = b.Scanline(y);
    std::uint8_t* dst = rgb.Scanline(y);
    for (int x = 0; x < b.Width(); ++x) {
      const std::uint8_t v = b.PixelFormat() == ie1g ? (b.getBit(x, y) ? 255 : 0) : src[x];
      const TRGB c = b.PixelFormat() == ie8p ? b.Palette()[v] : TRGB{v, v, v};
      dst[3 * x] = c.b;
      dst[3 * x + 1] = c.g;
      dst[3 * x + 2] = c.r;
    }
  }
  if (const TIEBitmap* alpha = b.AlphaChannelOrNull()) rgb.AlphaChannel().assign(*alpha);
  return rgb;
}

}  // namespace

bool probeGif(const std::uint8_t* data, std::size_t size) {
  return data && size >= 6 && (std::memcmp(data, "GIF87a", 6) == 0 || std::memcmp(data, "GIF89a", 6) == 0);
}

void readGif(const TIEReadRequest& request, TIEBitmap& bitmap, TIOParams& params) {
  // The signature is checked here too, so a wrong file fails before giflib is opened.
  if (!probeGif(request.data, request.size)) throw IEReadError("not a GIF file");
  MemoryInput input{request.data, request.size, 0};
  int openError = 0;
  // DGifOpen reads the header and the logical screen descriptor through `readFromMemory`; `input`
  // must outlive `gif`.
  Decoder gif(DGifOpen(&input, readFromMemory, &openError));
  if (!gif) {
    if (openError == D_GIF_ERR_READ_FAILED) throw IEReadError("the GIF file is truncated (screen descriptor)");
    throw IEReadError("damaged GIF file (" + gifReason(openError) + ")");
  }
  const FirstFrame first = readToFirstImage(gif.get());
  const GifImageDesc& desc = gif->Image;
  const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
  // The frame's local colour map takes precedence; without one the global map is used, and a frame
  // with neither cannot be shown.
  if (!map || !map->Colors || map->ColorCount <= 0) throw IEReadError("damaged GIF file (no colour map)");
  if (desc.Width <= 0 || desc.Height <= 0 || desc.Left < 0 || desc.Top < 0)
    throw IEReadError("damaged GIF file (empty or misplaced image)");

  // Some writers leave the screen at 0 x 0; the frame then defines the picture.
  int width = gif->SWidth, height = gif->SHeight;
  // Example: a 0 x 0 screen with a frame at Left 10 and Width 50 gives a width of 60.
  if (width <= 0 || height <= 0) {
    width = desc.Left + desc.Width;
    height = desc.Top + desc.Height;
  }
  params.Width = width;
  params.Height = height;
  params.BitsPerSample = std::clamp(map->BitsPerPixel, 1, 8);
  params.SamplesPerPixel = 1;
  params.DpiX = params.DpiY = 72;
  params.GIF_Interlaced = desc.Interlace;
  // A request for parameters only stops before any pixel data is decoded.
  if (request.paramsOnly) return;

  // Both sizes are checked: the screen sizes the bitmap and the frame sizes the line buffer.
  checkReadSize(width, height, ie8p);
  checkReadSize(desc.Width, desc.Height, ie8p);
  const int transparent = first.transparent;
  TIEBitmap result(width, height, ie8p);
  for (int i = 0; i < std::min(map->ColorCount, 256); ++i)
    result.Palette()[i] = TRGB{map->Colors[i].Blue, map->Colors[i].Green, map->Colors[i].Red};
  // Outside the frame the screen shows its background colour; a see-through frame leaves it
  // transparent there.
  const auto background = static_cast<std::uint8_t>(gif->SBackGroundColor & 0xFF);
  for (int y = 0; y < height; ++y) std::memset(result.Scanline(y), background, static_cast<std::size_t>(width));

  std::vector<GifPixelType> line(static_cast<std::size_t>(desc.Width));
  // Clips the frame to the screen. Example: width 100, Left 90 and frame width 20 copy 10 bytes
  // per row; rows at or below `height` are read but dropped.
  const int visibleWidth = std::max(0, std::min(desc.Width, width - desc.Left));
  int done = 0, lastPercent = -1;
  forEachRowInStreamOrder(desc.Height, desc.Interlace, [&](int row) {
    // Each row must still be read in stream order even when it is clipped, or the decoder would
    // fall out of step.
    if (DGifGetLine(gif.get(), line.data(), desc.Width) == GIF_ERROR) failRead(gif.get(), "image data");
    const int y = desc.Top + row;
    if (y < height && visibleWidth > 0) std::memcpy(result.Scanline(y) + desc.Left, line.data(), visibleWidth);
    ++done;
    if (request.progress) {
      // The percentage runs from 0 to 100 and is reported only when it changes.
      const int percent = static_cast<int>(static_cast<long>(done) * 100 / desc.Height);
      if (percent != lastPercent) request.progress(lastPercent = percent);
    }
  });
  if (transparent >= 0) {
    TIEBitmap& alpha = result.AlphaChannel();
    // Alpha is 255 only inside the frame on pixels whose index is not the transparent one.
    // Background pixels outside the frame get 0, so a frame with transparency leaves them
    // see-through.
    const int right = std::min(width, desc.Left + desc.Width), bottom = std::min(height, desc.Top + desc.Height);
    for (int y = 0; y < height; ++y) {
      const std::uint8_t* p = result.Scanline(y);
      std::uint8_t* a = alpha.Scanline(y);
      const bool rowInside = y >= desc.Top && y < bottom;
      for (int x = 0; x < width; ++x) a[x] = rowInside && x >= desc.Left && x < right && p[x] != transparent ? 255 : 0;
    }
  }
  if (!request.nativeFormat) IEConvertPixelFormat(result, ie24RGB);
  bitmap = std::move(result);
}

void writeGif(const TIEBitmap& bitmap, TIOParams& params, std::vector<std::uint8_t>& out) {
  if (bitmap.empty()) throw IEWriteError("there is no image to save");
  const int w = bitmap.Width(), h = bitmap.Height();
  if (w > kMaxGifSide || h > kMaxGifSide)
    throw IEWriteError("GIF images are limited to " + std::to_string(kMaxGifSide) + " pixels a side");

  IndexedImage indexed;
  const TIEPixelFormat f = bitmap.PixelFormat();
  // The index path is taken only for indexed formats and only when it succeeds; otherwise the
  // image goes through colour reduction.
  const bool direct = (f == ie8p || f == ie8g || f == ie1g) && indexedFromIndices(bitmap, indexed);
  if (!direct) {
    // Clears whatever a failed `indexedFromIndices` left behind.
    indexed = IndexedImage{};
    if (f == ie24RGB) {
      indexedFromColours(bitmap, indexed);
    } else {
      TIEBitmap rgb = f == ie8p || f == ie8g || f == ie1g ? indexedToColours(bitmap) : bitmap.copy();
      IEConvertPixelFormat(rgb, ie24RGB);
      // A format the conversion cannot turn into ie24RGB is rejected here, not passed on to the
      // quantizer.
      if (rgb.PixelFormat() != ie24RGB)
        throw IEWriteError(std::string("GIF cannot hold the pixel format ") + IEPixelFormatName(f));
      indexedFromColours(rgb, indexed);
    }
  }

  std::vector<GifColorType> colours(static_cast<std::size_t>(indexed.mapSize));
  for (int i = 0; i < indexed.mapSize; ++i) {
    const TRGB c = indexed.pixels.Palette()[i];
    colours[static_cast<std::size_t>(i)] = GifColorType{c.r, c.g, c.b};
  }
  // The map size is always a power of two, as GifMakeMapObject needs; `map` is freed by MapCloser
  // even when encoding fails.
  std::unique_ptr<ColorMapObject, MapCloser> map(GifMakeMapObject(indexed.mapSize, colours.data()));
  if (!map) throw IEWriteError("Not enough memory");

  // `writeToVector` appends, so the output must start empty.
  out.clear();
  int openError = 0;
  Encoder gif(EGifOpen(&out, writeToVector, &openError));
  if (!gif) throw IEWriteError("cannot encode GIF (" + gifReason(openError) + ")");
  // A graphic control extension needs GIF89a, so the 89a version is chosen only when a transparent
  // index is written.
  EGifSetGifVersion(gif.get(), indexed.transparent >= 0);
  if (EGifPutScreenDesc(gif.get(), w, h, map->BitsPerPixel, 0, map.get()) == GIF_ERROR)
    failWrite(gif.get(), "screen descriptor");
  if (indexed.transparent >= 0) {
    GraphicsControlBlock gcb{};
    gcb.DisposalMode = DISPOSAL_UNSPECIFIED;
    gcb.UserInputFlag = false;
    gcb.DelayTime = 0;
    gcb.TransparentColor = indexed.transparent;
    GifByteType block[4];
    // Fills the four data bytes of the control block, which is written just before the image
    // descriptor, where a reader takes it as this frame's control block.
    EGifGCBToExtension(&gcb, block);
    if (EGifPutExtension(gif.get(), kGraphicControl, 4, block) == GIF_ERROR) failWrite(gif.get(), "control block");
  }
  const bool interlaced = params.GIF_Interlaced;
  if (EGifPutImageDesc(gif.get(), 0, 0, w, h, interlaced, nullptr) == GIF_ERROR)
    failWrite(gif.get(), "image descriptor");
  forEachRowInStreamOrder(h, interlaced, [&](int y) {
    if (EGifPutLine(gif.get(), indexed.pixels.Scanline(y), w) == GIF_ERROR) failWrite(gif.get(), "image data");
  });
  // EGifCloseFile takes over the handle, so it is released from the Encoder first to avoid closing
  // it twice. Closing writes the last data and the trailer, so its result decides whether the file
  // is complete.
  GifFileType* raw = gif.release();
  int closeError = 0;
  if (EGifCloseFile(raw, &closeError) == GIF_ERROR)
    throw IEWriteError("cannot encode GIF (" + gifReason(closeError) + ")");
}

}  // namespace pictaro::codecs
