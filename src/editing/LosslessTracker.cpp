#include "editing/LosslessTracker.h"

#include <cstring>

#include "imaging/io/FormatRegistry.h"
#include "imaging/io/MappedFile.h"

namespace pictaro {

namespace {

// A strong 64-bit mix (the finaliser of MurmurHash3); enough to tell a changed picture from the
// same one, not meant to resist anyone.
inline std::uint64_t mix(std::uint64_t v) {
  v ^= v >> 33;
  v *= 0xFF51AFD7ED558CCDull;
  v ^= v >> 33;
  v *= 0xC4CEB9FE1A85EC53ull;
  return v ^ (v >> 33);
}

// The bytes of pixel x of a row, up to eight of them, as one number (1-bit pixels: the bit).
inline std::uint64_t pixelValue(const std::uint8_t* row, int x, int bytesPerPixel) {
  if (bytesPerPixel == 0) return (row[x >> 3] >> (7 - (x & 7))) & 1;
  std::uint64_t v = 0;
  std::memcpy(&v, row + static_cast<std::size_t>(x) * bytesPerPixel, static_cast<std::size_t>(bytesPerPixel));
  return v;
}

// One pixel's share of the digest: its value mixed with its position.
inline std::uint64_t term(std::uint64_t value, std::uint64_t index) {
  const std::uint64_t t = (value + (index << 24)) * 0x9E3779B97F4A7C15ull;
  return t ^ (t >> 29);
}

// The sum over the pixels of a mix of each pixel's value and its position in the picture before
// `op` turned it: summing makes the order of the walk free, so the picture is read row by row
// whatever the turn. Along a row the position moves by a constant step.
std::uint64_t digestAs(const TIEBitmap& b, TIEOrientationOp op) {
  const int w = b.Width(), h = b.Height();
  const long long ow = op.swapsAxes() ? h : w;  // the width before `op`
  const int bytes = b.BitsPerPixel() == 1 ? 0 : b.BitsPerPixel() / 8;
  // Where (x, y) of `b` was before `op`, as an index sy * ow + sx: start of row y, step along x.
  const auto rowStart = [&](int y) -> long long {
    switch (op.inverse().exif()) {
      case 2: return y * ow + (w - 1);
      case 3: return (h - 1 - y) * ow + (w - 1);
      case 4: return (h - 1 - y) * ow;
      case 5: return y;
      case 6: return h - 1 - y;
      case 7: return (w - 1) * ow + (h - 1 - y);
      case 8: return (w - 1) * ow + y;
      default: return y * ow;
    }
  };
  long long step = 1;
  switch (op.inverse().exif()) {
    case 2:
    case 3: step = -1; break;
    case 5:
    case 6: step = ow; break;
    case 7:
    case 8: step = -ow; break;
    default: break;
  }
  std::uint64_t sum = 0;
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* row = b.Scanline(y);
    std::uint64_t index = static_cast<std::uint64_t>(rowStart(y));
    const std::uint64_t delta = static_cast<std::uint64_t>(step);
    if (bytes == 3) {
      for (int x = 0; x < w; ++x, row += 3, index += delta)
        sum += term(std::uint64_t(row[0]) | std::uint64_t(row[1]) << 8 | std::uint64_t(row[2]) << 16, index);
    } else {
      for (int x = 0; x < w; ++x, index += delta) sum += term(pixelValue(row, x, bytes), index);
    }
  }
  return sum;
}

}  // namespace

std::uint64_t IEBitmapDigest(const TIEBitmap& bitmap, TIEOrientationOp op) {
  const int w = op.swapsAxes() ? bitmap.Height() : bitmap.Width();
  const int h = op.swapsAxes() ? bitmap.Width() : bitmap.Height();
  std::uint64_t d = mix((std::uint64_t(w) << 32 | std::uint32_t(h)) ^ std::uint64_t(bitmap.PixelFormat()) << 60);
  d += digestAs(bitmap, op);
  if (const TIEBitmap* alpha = bitmap.AlphaChannelOrNull()) d += mix(digestAs(*alpha, op) + 1);
  return d;
}

void TLosslessTracker::loaded(const TIOParams& params, const TIEBitmap& preview, const TImageProc& proc) {
  forget();
  if (preview.empty() || params.FileName.empty() || params.FileInode == 0) return;
  m_file = params.FileName;
  m_exact = true;
  m_inode = params.FileInode;
  m_size = params.FileSize;
  m_modifiedNs = params.FileModifiedNs;
  m_stored = TIEOrientationOp::fromExif(params.EXIF_AppliedOrientation).inverse();
  m_digest = IEBitmapDigest(preview);
  m_width = preview.Width();
  m_height = preview.Height();
  m_count = proc.ChangeCount();
  m_state = TIEOrientationOp();
  m_saved = m_state;
  m_beforeLast.reset();
}

void TLosslessTracker::writtenLosslessly(const TIOParams& params) {
  if (!m_state || params.FileName != m_file || params.FileInode == 0) return forget();
  m_inode = params.FileInode;
  m_size = params.FileSize;
  m_modifiedNs = params.FileModifiedNs;
  m_stored = *m_state;
  m_saved = m_state;
}

void TLosslessTracker::savedEncoded(const TIOParams& params, const TIEBitmap& preview, const TImageProc& proc) {
  loaded(params, preview, proc);
  m_exact = false;
}

bool TLosslessTracker::previewDiffers(const TIOParams& params, const TImageProc& proc) const {
  if (m_file.empty() || params.FileName != m_file) return false;
  return proc.ChangeCount() != m_count || !m_state || m_state != m_saved;
}

void TLosslessTracker::catchUp(unsigned long count) {
  if (count == m_count) return;
  // One change nobody reported: Undo can still bring back the state before it. More: neither
  // state is known.
  m_beforeLast = count == m_count + 1 ? m_state : std::nullopt;
  m_state.reset();
  m_count = count;
}

void TLosslessTracker::applied(TIEOrientationOp op, unsigned long before, unsigned long after) {
  catchUp(before);
  if (after == before) return;  // nothing ran
  m_beforeLast = m_state;
  m_state = after == before + 1 && m_state ? std::optional(m_state->then(op)) : std::nullopt;
  m_count = after;
}

void TLosslessTracker::undone(unsigned long before, unsigned long after) {
  catchUp(before);
  if (after == before) return;
  m_state = after == before + 1 ? m_beforeLast : std::nullopt;
  m_beforeLast.reset();
  m_count = after;
}

std::optional<TIEOrientationOp> TLosslessTracker::fileTransform(const TIOParams& params, const TIEBitmap& preview,
                                                                const TImageProc& proc) const {
  if (m_file.empty() || !m_exact || !m_state || proc.ChangeCount() != m_count) return std::nullopt;
  // The save goes to the file the preview came from, as JPEG (the name's extension decides).
  if (params.FileName != m_file || params.FileType != ioJPEG) return std::nullopt;
  const TIEFileFormatInfo* byName = IEFileFormatGetInfo2(IEExtractFileExtW(params.FileName, true));
  if (!byName || byName->FormatId != ioJPEG) return std::nullopt;
  const MappedFile::Identity now = MappedFile::identityOf(m_file);
  if (now.inode != m_inode || now.size != m_size || now.modifiedNs != m_modifiedNs) return std::nullopt;

  const bool swapped = m_state->swapsAxes();
  if (preview.Width() != (swapped ? m_height : m_width) || preview.Height() != (swapped ? m_width : m_height))
    return std::nullopt;
  // The picture turned back must be the one loaded, pixel for pixel.
  if (IEBitmapDigest(preview, *m_state) != m_digest) return std::nullopt;
  return m_stored.inverse().then(*m_state);
}

}  // namespace pictaro
