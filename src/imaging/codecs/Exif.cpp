/*
 * Moves an EXIF block, which is a TIFF-structured byte block, between image files and the codecs,
 * and edits single fields inside it. Reading opens the file with exiv2, drops the tags that
 * describe a TIFF file's own pixel layout (and IFD1 of a TIFF file), and encodes the rest again.
 * Writing puts the block into a JPEG as one APP1 segment, spliced in by hand, or merges it into a
 * TIFF through exiv2. Small edits patch the block in place where they can; otherwise they decode
 * it, change it and encode it again. Exceptions are caught, so a failure leaves the block or file
 * as it was, or gives an empty result.
 */
#include "imaging/codecs/Exif.h"

#include <algorithm>
#include <cstring>
#include <exiv2/exiv2.hpp>
#include <mutex>
#include <string>

#include "imaging/codecs/ExifTiff.h"

namespace pictaro::exif {

namespace {

// exiv2 logs to stderr by default and its XMP toolkit needs a lock when several threads read
// files with XMP packets; both are set up once, before the first use.
std::recursive_mutex g_xmpLock;

// This is the lock callback handed to exiv2's XMP parser: true locks and false unlocks. Because
// the mutex is recursive, a thread that already holds it can take it again.
void xmpLock(void*, bool lock) {
  if (lock)
    g_xmpLock.lock();
  else
    g_xmpLock.unlock();
}

}  // namespace

// call_once runs the setup exactly once, even when several threads arrive together. The functions
// below call this before they parse or encode with exiv2.
void initExiv2() {
  static std::once_flag once;
  std::call_once(once, [] {
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    Exiv2::XmpParser::initialize(xmpLock, nullptr);
  });
}

namespace {

// The six bytes that open an EXIF APP1 payload, also used to recognise old EXIF segments. With
// them, 65535 - 2 - 6 gives 65527 bytes as the largest block.
constexpr std::uint8_t kExifHeader[6] = {'E', 'x', 'i', 'f', 0, 0};
// The largest block that fits into one APP1 segment after its length and "Exif\0\0".
constexpr std::size_t kMaxApp1Block = 65535 - 2 - sizeof(kExifHeader);

// tiff::View must first accept the header, and the size must fit the 32-bit length exiv2 takes. If
// exiv2 reports no byte order, the header's own order is used, so a later encode keeps the block's
// order.
bool decode(const Block& block, Exiv2::ExifData& data, Exiv2::ByteOrder& order) {
  const tiff::View view(block.data(), block.size());
  if (!view.valid() || block.size() > 0xFFFFFFFFu) return false;
  order = Exiv2::ExifParser::decode(data, block.data(), static_cast<std::uint32_t>(block.size()));
  if (order == Exiv2::invalidByteOrder) order = view.littleEndian() ? Exiv2::littleEndian : Exiv2::bigEndian;
  return true;
}

// Serialises the tags back into a TIFF-structured block in the given byte order.
Block encode(const Exiv2::ExifData& data, Exiv2::ByteOrder order) {
  Exiv2::Blob blob;
  Exiv2::ExifParser::encode(blob, order, data);
  return Block(blob.begin(), blob.end());
}

// Tags that describe how a TIFF file stores its pixels; they mean nothing once the metadata
// travels to another file.
bool isTiffStructureTag(std::uint16_t tag) {
  static constexpr std::uint16_t kTags[] = {
      0x00FE, 0x00FF, 0x0100, 0x0101, 0x0102, 0x0103, 0x0106, 0x010A, 0x0111, 0x0115, 0x0116,
      0x0117, 0x011C, 0x0124, 0x0125, 0x0129, 0x013D, 0x0140, 0x0142, 0x0143, 0x0144, 0x0145,
      0x014A, 0x0152, 0x0153, 0x015B, 0x0201, 0x0202, 0x02BC, 0x83BB, 0x8649, 0x8773,
  };
  return std::find(std::begin(kTags), std::end(kTags), tag) != std::end(kTags);
}

// Only the SOI marker is checked for JPEG. The TIFF test accepts either byte-order header followed
// by the value 42.
bool isJpeg(const std::vector<std::uint8_t>& f) { return f.size() >= 4 && f[0] == 0xFF && f[1] == 0xD8; }
bool isTiff(const std::vector<std::uint8_t>& f) {
  return f.size() >= 8 && ((f[0] == 'I' && f[1] == 'I' && f[2] == 42 && f[3] == 0) ||
                           (f[0] == 'M' && f[1] == 'M' && f[2] == 0 && f[3] == 42));
}

// Replaces the EXIF APP1 segments of a JPEG by one holding `block`, placed right after SOI and
// any APP0 (JFIF) segments that follow it, where readers look for it.
void writeIntoJpeg(std::vector<std::uint8_t>& file, const Block& block) {
  const std::size_t size = file.size();
  std::size_t insertAt = 2;
  bool leadingApp0 = true;
  std::vector<std::pair<std::size_t, std::size_t>> drop;  // [begin, end) of old EXIF segments
  std::size_t pos = 2;
  // Walks the header segments. Each segment needs its marker and two length bytes, so at least
  // four bytes must remain.
  while (pos + 4 <= size) {
    if (file[pos] != 0xFF) break;
    const std::uint8_t marker = file[pos + 1];
    // Extra 0xFF bytes before a marker are fill bytes and are skipped one at a time.
    if (marker == 0xFF) {
      ++pos;
      continue;
    }
    if (marker == 0xDA || marker == 0xD9) break;  // entropy-coded data or end: no more headers
    // TEM and restart markers stand alone and have no length field.
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
      pos += 2;
      continue;
    }
    // The big-endian length counts its own two bytes but not the marker, so the segment ends at
    // pos + 2 + len. A length below 2, or one running past the file, stops the scan and keeps what
    // was found so far.
    const std::size_t len = std::size_t(file[pos + 2]) << 8 | file[pos + 3];
    if (len < 2 || pos + 2 + len > size) break;
    const std::size_t end = pos + 2 + len;
    // Only APP0 segments in an unbroken run right after SOI move the insertion point; the first
    // segment of any other kind ends that run.
    if (marker == 0xE0 && leadingApp0)
      insertAt = end;
    else
      leadingApp0 = false;
    // Example: SOI, then APP0 at 2 with length 16, then an EXIF APP1 at 20 with length 100. This
    // gives insertAt 20 and drops [20, 122).
    if (marker == 0xE1 && len >= 2 + sizeof(kExifHeader) &&
        std::memcmp(&file[pos + 4], kExifHeader, sizeof(kExifHeader)) == 0)
      drop.emplace_back(pos, end);
    pos = end;
  }

  // The segment length covers its own two bytes, the six-byte header and the block. kMaxApp1Block
  // keeps it within 65535.
  const std::size_t segLen = 2 + sizeof(kExifHeader) + block.size();
  std::vector<std::uint8_t> out;
  out.reserve(size + segLen + 2);
  std::size_t from = 0;
  // Copies file bytes from `from` up to `to`, skipping every dropped segment that overlaps that
  // range. The drops are in file order, so one pass is enough. In the example, copyUpTo(20) copies
  // [0, 20), and the last call jumps over [20, 122) and copies the rest.
  auto copyUpTo = [&](std::size_t to) {
    for (const auto& [b, e] : drop) {
      if (e <= from || b >= to) continue;
      if (b > from) out.insert(out.end(), file.begin() + std::ptrdiff_t(from), file.begin() + std::ptrdiff_t(b));
      from = e;
    }
    if (to > from) out.insert(out.end(), file.begin() + std::ptrdiff_t(from), file.begin() + std::ptrdiff_t(to));
    from = std::max(from, to);
  };
  copyUpTo(insertAt);
  out.push_back(0xFF);
  out.push_back(0xE1);
  out.push_back(static_cast<std::uint8_t>(segLen >> 8));
  out.push_back(static_cast<std::uint8_t>(segLen & 0xFF));
  out.insert(out.end(), std::begin(kExifHeader), std::end(kExifHeader));
  out.insert(out.end(), block.begin(), block.end());
  copyUpTo(size);
  // The file is replaced only once the new one is fully built.
  file.swap(out);
}

}  // namespace

// Has exiv2 write the metadata into the image's in-memory I/O, then reads the whole result back
// into file. If the I/O cannot be opened, or the read does not return its full size, file stays as
// it was.
void writeBack(Exiv2::Image& image, std::vector<std::uint8_t>& file) {
  image.writeMetadata();
  Exiv2::BasicIo& io = image.io();
  if (io.open() != 0) return;
  const long n = io.size();
  Exiv2::DataBuf buf = io.read(n);
  io.close();
  if (buf.size_ != n || n <= 0) return;
  file.assign(buf.pData_, buf.pData_ + n);
}

namespace {

// A block that does not decode, or a file exiv2 cannot open, returns with file unchanged.
// Otherwise the merged tags are written and the rewritten file replaces it; the block's Thumbnail
// group is left out.
void writeIntoTiff(std::vector<std::uint8_t>& file, const Block& block) {
  Exiv2::ExifData fresh;
  Exiv2::ByteOrder order;
  if (!decode(block, fresh, order)) return;
  auto image = Exiv2::ImageFactory::open(file.data(), static_cast<long>(file.size()));
  if (!image.get()) return;
  image->readMetadata();
  // The file's own structure tags stay; everything else comes from the block.
  Exiv2::ExifData merged;
  for (const auto& d : image->exifData())
    if (d.groupName() == "Image" && isTiffStructureTag(d.tag())) merged.add(d);
  for (const auto& d : fresh)
    if (!(d.groupName() == "Image" && isTiffStructureTag(d.tag())) && d.groupName() != "Thumbnail") merged.add(d);
  image->setExifData(merged);
  writeBack(*image, file);
}

}  // namespace

// Returns an empty block for null or empty data, for a size too large for the cast to long, for a
// file exiv2 cannot open, when no tag is left after filtering, or on any exception.
Block readFromFile(const std::uint8_t* data, std::size_t size) {
  if (!data || size == 0 || size > 0x7FFFFFFF) return {};
  try {
    initExiv2();
    auto image = Exiv2::ImageFactory::open(data, static_cast<long>(size));
    if (!image.get()) return {};
    image->readMetadata();
    const bool tiffFile = image->imageType() == Exiv2::ImageType::tiff;
    Exiv2::ExifData kept;
    for (const auto& d : image->exifData()) {
      if (d.groupName() == "Image" && isTiffStructureTag(d.tag())) continue;
      // In a TIFF file IFD1 is the second page, not a thumbnail.
      if (tiffFile && d.groupName() == "Thumbnail") continue;
      kept.add(d);
    }
    if (kept.empty()) return {};
    // Kept tags are encoded in the file's own byte order, or little-endian when exiv2 reports
    // none.
    Exiv2::ByteOrder order = image->byteOrder();
    if (order == Exiv2::invalidByteOrder) order = Exiv2::littleEndian;
    return encode(kept, order);
  } catch (...) {
    return {};
  }
}

bool resolutionDpi(const Block& block, int& dpiX, int& dpiY) {
  return tiff::resolutionDpi(block.data(), block.size(), dpiX, dpiY);
}

// Reads the SHORT or LONG value from the first IFD. A missing tag, or a value outside 1 to 8 such
// as 9, reads as 1.
int orientation(const Block& block) {
  const tiff::View v(block.data(), block.size());
  tiff::Entry e;
  std::uint32_t value = 1;
  if (!v.find(v.firstIfd(), tiff::kTagOrientation, e) || !v.unsignedValue(e, value)) return 1;
  return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
}

// An existing SHORT tag is patched in place: since 1 to 8 fits one byte, the low-order byte is set
// and the other zeroed, following the block's byte order. Every other case goes through exiv2.
void setOrientation(Block& block, int orientation) {
  if (block.empty() || orientation < 1 || orientation > 8) return;
  const tiff::View v(block.data(), block.size());
  tiff::Entry e;
  const bool present = v.find(v.firstIfd(), tiff::kTagOrientation, e);
  if (present && e.type == tiff::kTypeShort) {
    const auto o = static_cast<std::uint8_t>(orientation);
    block[e.valuePos] = v.littleEndian() ? o : 0;
    block[e.valuePos + 1] = v.littleEndian() ? 0 : o;
    return;
  }
  // A missing tag already means upright; otherwise the tag has to be added (or retyped).
  if (!v.valid() || (orientation == 1 && !present)) return;
  try {
    initExiv2();
    Exiv2::ExifData data;
    Exiv2::ByteOrder order;
    if (!decode(block, data, order)) return;
    // Assigning through the key adds the tag when it is absent.
    data["Exif.Image.Orientation"] = static_cast<std::uint16_t>(orientation);
    Block out = encode(data, order);
    if (!out.empty()) block.swap(out);
  } catch (...) {
  }
}

// Updates the pixel-dimension tags only where they already exist and differ. Nothing is encoded
// again when neither changed. Example: a width of 70000 meant for a SHORT tag is stored as a LONG.
void setDimensions(Block& block, int width, int height) {
  if (block.empty() || width <= 0 || height <= 0) return;
  try {
    initExiv2();
    Exiv2::ExifData data;
    Exiv2::ByteOrder order;
    if (!decode(block, data, order)) return;
    bool changed = false;
    for (const auto& [key, value] :
         {std::pair{"Exif.Photo.PixelXDimension", width}, {"Exif.Photo.PixelYDimension", height}}) {
      auto it = data.findKey(Exiv2::ExifKey(key));
      if (it == data.end() || it->toLong() == value) continue;
      // The tag may be SHORT or LONG; a value that no longer fits a SHORT becomes a LONG.
      if (it->typeId() == Exiv2::unsignedShort && value <= 0xFFFF)
        it->setValue(std::to_string(value));
      else
        *it = static_cast<std::uint32_t>(value);
      changed = true;
    }
    if (!changed) return;
    Block out = encode(data, order);
    if (!out.empty()) block.swap(out);
  } catch (...) {
  }
}

// IFD1 is found through the first IFD's next link. The result is empty when either JPEG tag is
// missing or when the range does not hold a JPEG.
std::vector<std::uint8_t> thumbnail(const Block& block) {
  const tiff::View v(block.data(), block.size());
  const std::uint32_t ifd1 = v.nextIfd(v.firstIfd());
  tiff::Entry eo, el;
  std::uint32_t offset = 0, length = 0;
  if (!v.find(ifd1, tiff::kTagJpegOffset, eo) || !v.unsignedValue(eo, offset)) return {};
  if (!v.find(ifd1, tiff::kTagJpegLength, el) || !v.unsignedValue(el, length)) return {};
  // Comparing length with size minus offset avoids overflowing offset + length; four bytes are the
  // least that hold SOI.
  if (length < 4 || offset > block.size() || length > block.size() - offset) return {};
  const std::uint8_t* p = block.data() + offset;
  if (p[0] != 0xFF || p[1] != 0xD8) return {};
  return std::vector<std::uint8_t>(p, p + length);
}

// Empty or over-long thumbnails, and blocks that do not decode, leave the block unchanged.
// Otherwise exiv2 stores the JPEG as the thumbnail and the block is encoded again.
void setThumbnail(Block& block, const std::vector<std::uint8_t>& jpeg) {
  if (block.empty() || jpeg.empty() || jpeg.size() > 0x7FFFFFFF) return;
  try {
    initExiv2();
    Exiv2::ExifData data;
    Exiv2::ByteOrder order;
    if (!decode(block, data, order)) return;
    Exiv2::ExifThumb thumb(data);
    thumb.setJpegThumbnail(jpeg.data(), static_cast<long>(jpeg.size()));
    Block out = encode(data, order);
    if (!out.empty()) block.swap(out);
  } catch (...) {
  }
}

// Does nothing for an empty block or one without a valid TIFF header. Files that are neither JPEG
// nor TIFF are left alone.
void writeIntoFile(std::vector<std::uint8_t>& file, const Block& block) {
  if (block.empty() || !tiff::View(block.data(), block.size()).valid()) return;
  try {
    if (isJpeg(file)) {
      if (block.size() <= kMaxApp1Block) {
        writeIntoJpeg(file, block);
        return;
      }
      // Too large for one segment: let exiv2 drop what it can (large tags, previews).
      initExiv2();
      Exiv2::ExifData data;
      Exiv2::ByteOrder order;
      if (!decode(block, data, order)) return;
      const Block smaller = encode(data, order);
      if (!smaller.empty() && smaller.size() <= kMaxApp1Block) writeIntoJpeg(file, smaller);
    } else if (isTiff(file)) {
      initExiv2();
      // Works on a copy, so an exception part way through leaves file intact; the swap happens
      // only after writeIntoTiff returns.
      std::vector<std::uint8_t> copy = file;
      writeIntoTiff(copy, block);
      file.swap(copy);
    }
  } catch (...) {
    // The file stays as it was encoded, without the metadata.
  }
}

}  // namespace pictaro::exif
