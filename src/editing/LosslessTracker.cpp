#include "editing/LosslessTracker.h"

#include <sys/stat.h>

#include <cstring>

#include "imaging/io/FormatRegistry.h"

namespace pictaro {

namespace {

bool statFile(const std::string& file, struct stat& st) { return !file.empty() && ::stat(file.c_str(), &st) == 0; }

// A 64-bit multiply-and-rotate mix over 8-byte words; enough to tell a changed picture from the
// same one, not meant to resist anyone.
std::uint64_t mix(std::uint64_t h, std::uint64_t v) {
  h ^= v * 0x9E3779B97F4A7C15ull;
  h = (h << 27) | (h >> 37);
  return h * 0xC2B2AE3D27D4EB4Full + 0x165667B19E3779F9ull;
}

std::uint64_t digestRows(const TIEBitmap& b, std::uint64_t h) {
  const std::size_t bits = static_cast<std::size_t>(b.Width()) * b.BitsPerPixel();
  const std::size_t whole = bits / 8;
  const unsigned spare = bits % 8;
  for (int y = 0; y < b.Height(); ++y) {
    const std::uint8_t* row = b.Scanline(y);
    std::size_t i = 0;
    for (; i + 8 <= whole; i += 8) {
      std::uint64_t v;
      std::memcpy(&v, row + i, 8);
      h = mix(h, v);
    }
    std::uint64_t tail = 0;
    std::memcpy(&tail, row + i, whole - i);
    if (spare) tail |= std::uint64_t(row[whole] & (0xFF00u >> spare)) << 56;
    h = mix(h, tail ^ (std::uint64_t(y) << 32));
  }
  return h;
}

}  // namespace

std::uint64_t IEBitmapDigest(const TIEBitmap& bitmap) {
  std::uint64_t h = mix(0, (std::uint64_t(bitmap.Width()) << 32) | std::uint32_t(bitmap.Height()));
  h = mix(h, bitmap.PixelFormat());
  h = digestRows(bitmap, h);
  if (const TIEBitmap* alpha = bitmap.AlphaChannelOrNull()) h = digestRows(*alpha, mix(h, 1));
  return h;
}

void TLosslessTracker::loaded(const TIOParams& params, const TIEBitmap& preview, const TImageProc& proc) {
  forget();
  struct stat st {};
  if (preview.empty() || !statFile(params.FileName, st)) return;
  m_file = params.FileName;
  m_exact = true;
  m_size = st.st_size;
  m_mtime = st.st_mtim;
  m_inode = st.st_ino;
  m_load = TIEOrientationOp::fromExif(params.EXIF_AppliedOrientation);
  m_digest = IEBitmapDigest(preview);
  m_width = preview.Width();
  m_height = preview.Height();
  m_count = proc.ChangeCount();
  m_state = TIEOrientationOp();
  m_beforeLast.reset();
}

void TLosslessTracker::savedEncoded(const TIOParams& params, const TIEBitmap& preview, const TImageProc& proc) {
  loaded(params, preview, proc);
  m_exact = false;
}

bool TLosslessTracker::previewDiffers(const TIOParams& params, const TImageProc& proc) const {
  if (m_file.empty() || params.FileName != m_file) return false;
  return proc.ChangeCount() != m_count || !m_state || !m_state->isIdentity();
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
  struct stat st {};
  if (!statFile(m_file, st) || st.st_size != m_size || st.st_ino != m_inode || st.st_mtim.tv_sec != m_mtime.tv_sec ||
      st.st_mtim.tv_nsec != m_mtime.tv_nsec)
    return std::nullopt;

  const bool swapped = m_state->swapsAxes();
  if (preview.Width() != (swapped ? m_height : m_width) || preview.Height() != (swapped ? m_width : m_height))
    return std::nullopt;
  // The picture turned back must be the one loaded, pixel for pixel.
  TIEBitmap back = preview.copy();
  IEApplyOrientation(back, m_state->inverse().exif());
  if (IEBitmapDigest(back) != m_digest) return std::nullopt;
  return m_load.then(*m_state);
}

}  // namespace pictaro
