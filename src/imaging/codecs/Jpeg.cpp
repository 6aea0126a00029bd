// JPEG through libjpeg-turbo.
//
// libjpeg reports errors through a callback that must not return; it jumps back with longjmp
// to the guarded() frame below. Everything that owns memory (the bitmap, vectors, the
// decoder itself) lives outside the guarded steps, so no C++ destructor is ever skipped.

#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// clang-format off
// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include "imaging/IEError.h"
#include "imaging/PixelConvert.h"
#include "imaging/codecs/Codecs.h"
#include "imaging/codecs/Exif.h"
#include "imaging/codecs/ExifTiff.h"

namespace pictaro::codecs {

namespace {

struct ErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void failWith(j_common_ptr cinfo, const char* text) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  std::snprintf(err->message, sizeof err->message, "%s", text);
  std::longjmp(err->jump, 1);
}

[[noreturn]] void onError(j_common_ptr cinfo) {
  // libjpeg's own buffers hit the engine's memory limit: say so in the engine's words.
  const int code = cinfo->err->msg_code;
  if (code == JERR_NO_BACKING_STORE || code == JERR_OUT_OF_MEMORY) failWith(cinfo, "The image is too large");
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->message);
  std::longjmp(err->jump, 1);
}

// Most warnings about damaged data are survivable and common in real files, but running out of
// data, at the end of the file or of a scan, means the rest of the picture would be invented:
// those are errors.
void onMessage(j_common_ptr cinfo, int level) {
  if (level < 0 && (cinfo->err->msg_code == JWRN_JPEG_EOF || cinfo->err->msg_code == JWRN_HIT_MARKER)) onError(cinfo);
}

void initErrors(ErrorManager& err) {
  jpeg_std_error(&err.pub);
  err.pub.error_exit = onError;
  err.pub.emit_message = onMessage;
  err.message[0] = 0;
}

// Runs one step of libjpeg work; false when libjpeg failed (the message is in `err`). The step
// must not hold objects with destructors on its own stack.
template <class Step>
bool guarded(ErrorManager& err, Step&& step) {
  if (setjmp(err.jump)) return false;
  step();
  return true;
}

// Progressive files may hold any number of scans; each one costs a pass over the image, so
// a hostile file with thousands of tiny scans is stopped early.
constexpr int kMaxScans = 1000;

void limitScans(j_common_ptr cinfo) {
  if (!cinfo->is_decompressor) return;
  auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
  if (d->progressive_mode && d->input_scan_number > kMaxScans) failWith(cinfo, "Too many progressive scans");
}

struct Decoder {
  jpeg_decompress_struct cinfo{};
  ErrorManager err{};
  jpeg_progress_mgr monitor{};
  JOCTET* icc = nullptr;
  unsigned int iccSize = 0;
  bool created = false;

  Decoder() {
    initErrors(err);
    cinfo.err = &err.pub;
    monitor.progress_monitor = limitScans;
  }
  ~Decoder() {
    if (created) jpeg_destroy_decompress(&cinfo);
    std::free(icc);
  }
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;

  [[noreturn]] void raise() const { throw IEReadError(err.message[0] ? err.message : "Invalid JPEG file"); }
};

struct Encoder {
  jpeg_compress_struct cinfo{};
  ErrorManager err{};
  unsigned char* buffer = nullptr;
  unsigned long bufferSize = 0;
  bool created = false;

  Encoder() {
    initErrors(err);
    cinfo.err = &err.pub;
  }
  ~Encoder() {
    if (created) jpeg_destroy_compress(&cinfo);
    std::free(buffer);
  }
  Encoder(const Encoder&) = delete;
  Encoder& operator=(const Encoder&) = delete;
};

constexpr std::uint8_t kExifHeader[6] = {'E', 'x', 'i', 'f', 0, 0};

void readMetadata(const jpeg_decompress_struct& cinfo, TIOParams& params) {
  params.Width = params.OriginalWidth = static_cast<int>(cinfo.image_width);
  params.Height = params.OriginalHeight = static_cast<int>(cinfo.image_height);
  params.BitsPerSample = 8;
  params.SamplesPerPixel = cinfo.num_components;
  switch (cinfo.jpeg_color_space) {
    case JCS_GRAYSCALE: params.JPEG_ColorSpace = ioJPEG_GRAYLEV; break;
    case JCS_RGB: params.JPEG_ColorSpace = ioJPEG_RGB; break;
    case JCS_CMYK: params.JPEG_ColorSpace = ioJPEG_CMYK; break;
    case JCS_YCCK: params.JPEG_ColorSpace = ioJPEG_YCbCrK; break;
    default: params.JPEG_ColorSpace = ioJPEG_YCbCr; break;
  }

  params.EXIF_Data.clear();
  for (jpeg_saved_marker_ptr m = cinfo.marker_list; m; m = m->next) {
    if (m->marker != JPEG_APP0 + 1 || m->data_length < sizeof kExifHeader) continue;
    if (std::memcmp(m->data, kExifHeader, sizeof kExifHeader) != 0) continue;
    params.EXIF_Data.assign(m->data + sizeof kExifHeader, m->data + m->data_length);
    break;
  }
  params.EXIF_Orientation = exif::orientation(params.EXIF_Data);

  // Resolution: the JFIF density when it names a unit, else the EXIF resolution, else 72.
  params.DpiX = params.DpiY = 72;
  bool haveDpi = false;
  if (cinfo.saw_JFIF_marker && cinfo.X_density > 0 && cinfo.Y_density > 0) {
    if (cinfo.density_unit == 1) {
      params.DpiX = cinfo.X_density;
      params.DpiY = cinfo.Y_density;
      haveDpi = true;
    } else if (cinfo.density_unit == 2) {
      params.DpiX = static_cast<int>(cinfo.X_density * 2.54 + 0.5);
      params.DpiY = static_cast<int>(cinfo.Y_density * 2.54 + 0.5);
      haveDpi = true;
    }
  }
  if (!haveDpi && !params.EXIF_Data.empty()) exif::resolutionDpi(params.EXIF_Data, params.DpiX, params.DpiY);
}

// The smallest M/8 scale whose output still covers the box in both directions.
unsigned int scaleFor(unsigned int width, unsigned int height, int boxWidth, int boxHeight) {
  for (unsigned int m = 1; m < 8; ++m) {
    const std::uint64_t w = (std::uint64_t(width) * m + 7) / 8, h = (std::uint64_t(height) * m + 7) / 8;
    if (w >= std::uint64_t(boxWidth) && h >= std::uint64_t(boxHeight)) return m;
  }
  return 8;
}

}  // namespace

void readJpeg(const TIEReadRequest& request, TIEBitmap& bitmap, TIOParams& params) {
  if (!request.data || request.size < 4) throw IEReadError("The JPEG file is empty or truncated");
  Decoder dec;
  jpeg_decompress_struct& cinfo = dec.cinfo;

  const bool headerOk = guarded(dec.err, [&] {
    dec.created = true;
    jpeg_create_decompress(&cinfo);
    // libjpeg's own buffers (whole-image coefficients of progressive files) stay within the
    // engine's limit; past it libjpeg fails instead of swapping.
    cinfo.mem->max_memory_to_use = static_cast<long>(kIEMaxImageBytes);
    cinfo.progress = &dec.monitor;
    jpeg_mem_src(&cinfo, request.data, static_cast<unsigned long>(request.size));
    jpeg_save_markers(&cinfo, JPEG_APP0 + 1, 0xFFFF);
    jpeg_save_markers(&cinfo, JPEG_APP0 + 2, 0xFFFF);
    jpeg_read_header(&cinfo, TRUE);
    if (!jpeg_read_icc_profile(&cinfo, &dec.icc, &dec.iccSize)) {
      dec.icc = nullptr;
      dec.iccSize = 0;
    }
  });
  if (!headerOk) dec.raise();

  readMetadata(cinfo, params);
  if (dec.icc && dec.iccSize > 0)
    params.ICC_Profile.assign(dec.icc, dec.icc + dec.iccSize);
  else
    params.ICC_Profile.clear();

  TIEPixelFormat format;
  switch (cinfo.jpeg_color_space) {
    case JCS_GRAYSCALE:
      format = request.nativeFormat ? ie8g : ie24RGB;
      cinfo.out_color_space = request.nativeFormat ? JCS_GRAYSCALE : JCS_EXT_BGR;
      break;
    case JCS_YCbCr:
    case JCS_RGB:
      format = ie24RGB;
      cinfo.out_color_space = JCS_EXT_BGR;
      break;
    case JCS_CMYK:
    case JCS_YCCK:
      format = ieCMYK;
      cinfo.out_color_space = JCS_CMYK;
      break;
    default:
      throw IEReadError("Unsupported JPEG colour space (" + std::to_string(cinfo.num_components) + " components)");
  }
  if (cinfo.image_width > kIEMaxDimension || cinfo.image_height > kIEMaxDimension)
    throw IEReadError("The image is too large");
  if (request.paramsOnly) return;

  if (request.boxWidth > 0 && request.boxHeight > 0) {
    // Thumbnails: decode straight to a reduced size, trading a little accuracy for speed.
    cinfo.scale_num = scaleFor(cinfo.image_width, cinfo.image_height, request.boxWidth, request.boxHeight);
    cinfo.scale_denom = 8;
    cinfo.dct_method = JDCT_IFAST;
    cinfo.do_fancy_upsampling = FALSE;
  } else {
    cinfo.dct_method = JDCT_ISLOW;
  }
  if (!guarded(dec.err, [&] { jpeg_calc_output_dimensions(&cinfo); })) dec.raise();
  const int width = static_cast<int>(cinfo.output_width), height = static_cast<int>(cinfo.output_height);
  checkReadSize(width, height, format);
  bitmap.allocate(width, height, format);
  params.Width = width;
  params.Height = height;

  const bool decoded = guarded(dec.err, [&] {
    jpeg_start_decompress(&cinfo);
    if (cinfo.output_width != static_cast<JDIMENSION>(width) ||
        cinfo.output_height != static_cast<JDIMENSION>(height) ||
        cinfo.output_components != (format == ie8g     ? 1
                                    : format == ieCMYK ? 4
                                                       : 3))
      failWith(reinterpret_cast<j_common_ptr>(&cinfo), "Unexpected JPEG output layout");
    int lastPercent = -1;
    while (cinfo.output_scanline < cinfo.output_height) {
      JSAMPROW rows[16];
      const JDIMENSION first = cinfo.output_scanline;
      const JDIMENSION count = std::min<JDIMENSION>(16, cinfo.output_height - first);
      for (JDIMENSION i = 0; i < count; ++i) rows[i] = bitmap.Scanline(static_cast<int>(first + i));
      if (jpeg_read_scanlines(&cinfo, rows, count) == 0)
        failWith(reinterpret_cast<j_common_ptr>(&cinfo), "Premature end of JPEG file");
      if (request.progress) {
        const int percent = static_cast<int>(std::uint64_t(cinfo.output_scanline) * 100 / cinfo.output_height);
        if (percent != lastPercent) request.progress(lastPercent = percent);
      }
    }
    // The decoder stops here: reading on to the end marker would only reject files whose
    // picture is complete but whose last two bytes are missing.
  });
  if (!decoded) {
    bitmap.clear();
    dec.raise();
  }

  if (format == ieCMYK && cinfo.saw_Adobe_marker) {
    // Adobe applications store CMYK inverted (0 = full ink); the engine's 0 is no ink.
    for (int y = 0; y < height; ++y) {
      std::uint8_t* row = bitmap.Scanline(y);
      for (int i = 0; i < width * 4; ++i) row[i] = static_cast<std::uint8_t>(255 - row[i]);
    }
  }
}

void writeJpeg(const TIEBitmap& bitmap, TIOParams& params, std::vector<std::uint8_t>& out) {
  if (bitmap.empty()) throw IEWriteError("There is no image to save");
  if (bitmap.Width() > JPEG_MAX_DIMENSION || bitmap.Height() > JPEG_MAX_DIMENSION)
    throw IEWriteError("The image is too large for a JPEG file");
  const TIEBitmap* source = &bitmap;
  TIEBitmap converted;
  const TIEPixelFormat f = bitmap.PixelFormat();
  if (f != ie8g && f != ie24RGB) {
    const TIEPixelFormat target = (f == ie1g || f == ie16g || f == ie32f) ? ie8g : ie24RGB;
    converted = bitmap.copy();
    IEConvertPixelFormat(converted, target);
    if (converted.PixelFormat() != target) throw IEWriteError("The image cannot be converted for a JPEG file");
    source = &converted;
  }
  const bool gray = source->PixelFormat() == ie8g;
  const int quality = std::clamp(params.JPEG_Quality, 1, 100);
  const auto density = [](int dpi) { return static_cast<UINT16>(std::clamp(dpi, 1, 65535)); };

  Encoder enc;
  jpeg_compress_struct& cinfo = enc.cinfo;
  const bool ok = guarded(enc.err, [&] {
    enc.created = true;
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &enc.buffer, &enc.bufferSize);
    cinfo.image_width = static_cast<JDIMENSION>(source->Width());
    cinfo.image_height = static_cast<JDIMENSION>(source->Height());
    cinfo.input_components = gray ? 1 : 3;
    cinfo.in_color_space = gray ? JCS_GRAYSCALE : JCS_EXT_BGR;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    if (!gray) {
      cinfo.comp_info[0].h_samp_factor = 2;
      cinfo.comp_info[0].v_samp_factor = 2;
      for (int c = 1; c < cinfo.num_components; ++c)
        cinfo.comp_info[c].h_samp_factor = cinfo.comp_info[c].v_samp_factor = 1;
    }
    cinfo.dct_method = JDCT_ISLOW;
    cinfo.write_JFIF_header = TRUE;
    cinfo.density_unit = 1;
    cinfo.X_density = density(params.DpiX);
    cinfo.Y_density = density(params.DpiY);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
      JSAMPROW rows[16];
      const JDIMENSION first = cinfo.next_scanline;
      const JDIMENSION count = std::min<JDIMENSION>(16, cinfo.image_height - first);
      for (JDIMENSION i = 0; i < count; ++i)
        rows[i] = const_cast<JSAMPROW>(source->Scanline(static_cast<int>(first + i)));
      jpeg_write_scanlines(&cinfo, rows, count);
    }
    jpeg_finish_compress(&cinfo);
  });
  if (!ok) throw IEWriteError(enc.err.message[0] ? enc.err.message : "JPEG encoding failed");
  out.assign(enc.buffer, enc.buffer + enc.bufferSize);
}

bool probeJpeg(const std::uint8_t* data, std::size_t size) {
  return data && size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF;
}

}  // namespace pictaro::codecs
