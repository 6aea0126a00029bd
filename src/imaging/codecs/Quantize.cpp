/*
 * Reduces a 24-bit image to a paletted image of at most maxColours entries. IEQuantize first
 * gathers the distinct colours; if they fit, each pixel takes the index of its exact colour.
 * Otherwise medianCut fills a 6-bit-per-channel histogram, keeps cutting the box with the highest
 * pixels-times-extent score at its median, and uses each box's mean as an entry. TIENearestColour
 * then maps every pixel to its closest entry and caches the candidates for each 16-level cell.
 * Pixels whose alpha is below the threshold take no part in the palette and are written as index
 * 0.
 */
#include "imaging/codecs/Quantize.h"

#include <algorithm>
#include <array>
#include <limits>
#include <unordered_map>

#include "imaging/IEError.h"

namespace pictaro {

namespace {

// The histogram keeps 6 bits a channel: fine enough that the boxes follow the picture, small
// enough (2^18 bins) to scan a box on every cut.
constexpr int kBits = 6;
constexpr int kSide = 1 << kBits;

// Keeps the top 6 bits of each channel and packs them as r, g, b fields, so (200, 100, 50) becomes
// bins 50, 25, 12, which is 50*4096 + 25*64 + 12 = 206412.
int binOf(int r, int g, int b) {
  return ((r >> (8 - kBits)) << (2 * kBits)) | ((g >> (8 - kBits)) << kBits) | (b >> (8 - kBits));
}

struct Histogram {
  std::vector<std::uint32_t> count = std::vector<std::uint32_t>(kSide * kSide * kSide);
  std::vector<std::uint64_t> sum = std::vector<std::uint64_t>(3 * kSide * kSide * kSide);  // r, g, b per bin
  // at takes bin coordinates from 0 to 63, not 8-bit channel values.
  std::uint32_t at(int r, int g, int b) const { return count[(r << (2 * kBits)) | (g << kBits) | b]; }
};

struct Box {
  std::array<int, 3> lo{}, hi{};  // bin coordinates r, g, b, inclusive
  std::uint64_t pixels = 0;
  // The comparison is strict, so on a tie the lower axis wins, in the order r, g, b.
  int longestAxis() const {
    int axis = 0;
    for (int a = 1; a < 3; ++a)
      if (hi[a] - lo[a] > hi[axis] - lo[axis]) axis = a;
    return axis;
  }
  int extent() const { return hi[longestAxis()] - lo[longestAxis()]; }
};

// Tightens a box to its occupied bins and counts its pixels.
void shrink(const Histogram& h, Box& box) {
  // lo starts above any bin and hi below any bin, so the first occupied bin sets both bounds. An
  // empty box keeps its old bounds and gets a count of 0.
  std::array<int, 3> lo{kSide, kSide, kSide}, hi{-1, -1, -1};
  std::uint64_t pixels = 0;
  for (int r = box.lo[0]; r <= box.hi[0]; ++r)
    for (int g = box.lo[1]; g <= box.hi[1]; ++g)
      for (int b = box.lo[2]; b <= box.hi[2]; ++b) {
        const std::uint32_t n = h.at(r, g, b);
        if (!n) continue;
        pixels += n;
        const int c[3] = {r, g, b};
        for (int a = 0; a < 3; ++a) {
          lo[a] = std::min(lo[a], c[a]);
          hi[a] = std::max(hi[a], c[a]);
        }
      }
  box.pixels = pixels;
  if (pixels) {
    box.lo = lo;
    box.hi = hi;
  }
}

// Cuts the box at the median of its pixels along its longest side.
std::pair<Box, Box> split(const Histogram& h, const Box& box) {
  const int axis = box.longestAxis();
  std::vector<std::uint64_t> slice(static_cast<std::size_t>(box.hi[axis] - box.lo[axis] + 1));
  for (int r = box.lo[0]; r <= box.hi[0]; ++r)
    for (int g = box.lo[1]; g <= box.hi[1]; ++g)
      for (int b = box.lo[2]; b <= box.hi[2]; ++b) {
        const int c[3] = {r, g, b};
        slice[static_cast<std::size_t>(c[axis] - box.lo[axis])] += h.at(r, g, b);
      }
  std::uint64_t running = 0;
  int cut = box.lo[axis];
  // The loop stops before hi, so cut is at most hi - 1 and both halves are at least one plane
  // thick. With plane counts 5, 1, 4 (10 pixels), the running count 5 already reaches half, so a
  // takes the first plane and b takes the other two.
  for (int s = box.lo[axis]; s < box.hi[axis]; ++s) {
    running += slice[static_cast<std::size_t>(s - box.lo[axis])];
    cut = s;
    if (2 * running >= box.pixels) break;
  }
  Box a = box, b = box;
  a.hi[axis] = cut;
  b.lo[axis] = cut + 1;
  shrink(h, a);
  shrink(h, b);
  return {a, b};
}

TRGB meanColour(const Histogram& h, const Box& box) {
  std::uint64_t s[3] = {0, 0, 0};
  for (int r = box.lo[0]; r <= box.hi[0]; ++r)
    for (int g = box.lo[1]; g <= box.hi[1]; ++g)
      for (int b = box.lo[2]; b <= box.hi[2]; ++b) {
        const std::size_t bin = static_cast<std::size_t>((r << (2 * kBits)) | (g << kBits) | b);
        for (int c = 0; c < 3; ++c) s[c] += h.sum[3 * bin + c];
      }
  // The division rounds to nearest. box.pixels is never 0 here, because only boxes with pixels are
  // averaged.
  const auto mean = [&](int c) { return static_cast<std::uint8_t>((s[c] + box.pixels / 2) / box.pixels); };
  return TRGB{mean(2), mean(1), mean(0)};
}

std::vector<TRGB> medianCut(const TIEBitmap& rgb, int maxColours, const TIEBitmap* alpha, int threshold) {
  Histogram h;
  for (int y = 0; y < rgb.Height(); ++y) {
    const std::uint8_t* p = rgb.Scanline(y);
    // The alpha rows are read at the same y and x, so alpha must match rgb in size; IEQuantize
    // drops a mismatched alpha before calling.
    const std::uint8_t* a = alpha ? alpha->Scanline(y) : nullptr;
    for (int x = 0; x < rgb.Width(); ++x, p += 3) {
      if (a && a[x] < threshold) continue;
      const std::size_t bin = static_cast<std::size_t>(binOf(p[2], p[1], p[0]));
      ++h.count[bin];
      h.sum[3 * bin] += p[2];
      h.sum[3 * bin + 1] += p[1];
      h.sum[3 * bin + 2] += p[0];
    }
  }
  Box all;
  all.hi = {kSide - 1, kSide - 1, kSide - 1};
  shrink(h, all);
  std::vector<Box> boxes{all};
  while (static_cast<int>(boxes.size()) < maxColours) {
    // Cut where many pixels spread widely: that is where one colour would misrepresent most.
    int best = -1;
    double bestScore = 0;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      const double score = static_cast<double>(boxes[i].pixels) * boxes[i].extent();
      if (score > bestScore) {
        bestScore = score;
        best = static_cast<int>(i);
      }
    }
    // A box is chosen only if its score is above 0, which needs pixels and an extent above 0, so
    // split always gets a divisible box. When no box qualifies, the loop ends and the palette can
    // be shorter than maxColours.
    if (best < 0) break;
    auto [a, b] = split(h, boxes[static_cast<std::size_t>(best)]);
    boxes[static_cast<std::size_t>(best)] = a;
    boxes.push_back(b);
  }
  std::vector<TRGB> palette;
  for (const Box& box : boxes)
    if (box.pixels) palette.push_back(meanColour(h, box));
  return palette;
}

}  // namespace

TIENearestColour::TIENearestColour(std::vector<TRGB> palette)
    : m_palette(std::move(palette)), m_candidates(16 * 16 * 16) {}

int TIENearestColour::find(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  // An empty palette gives 0 for every colour.
  if (m_palette.empty()) return 0;
  std::vector<std::uint8_t>& candidates =
      m_candidates[static_cast<std::size_t>((r >> 4) << 8 | (g >> 4) << 4 | (b >> 4))];
  // An empty list means the cell has not been worked out yet; each cell is computed once and then
  // reused.
  if (candidates.empty()) {
    // Only entries that could beat the best worst case anywhere in this cell can be nearest.
    const int lo[3] = {r & 0xF0, g & 0xF0, b & 0xF0};
    std::vector<int> minD(m_palette.size());
    // bound is the smallest, over all entries, of the squared distance from the entry to the
    // farthest point of the cell. An entry whose nearest squared distance exceeds bound is worse
    // than that entry at every point, so it is dropped. The entry that sets bound always stays,
    // because its near is at most its far, so the list is never empty.
    int bound = std::numeric_limits<int>::max();
    for (std::size_t i = 0; i < m_palette.size(); ++i) {
      const int c[3] = {m_palette[i].r, m_palette[i].g, m_palette[i].b};
      int near = 0, far = 0;
      for (int a = 0; a < 3; ++a) {
        const int hi = lo[a] + 15;
        const int d = c[a] < lo[a] ? lo[a] - c[a] : c[a] > hi ? c[a] - hi : 0;
        const int f = std::max(c[a] - lo[a], hi - c[a]);
        near += d * d;
        far += f * f;
      }
      minD[i] = near;
      bound = std::min(bound, far);
    }
    for (std::size_t i = 0; i < m_palette.size(); ++i)
      if (minD[i] <= bound) candidates.push_back(static_cast<std::uint8_t>(i));
  }
  // With strict <, a tie goes to the candidate listed first, which is the lowest palette index.
  int best = candidates.front(), bestD = std::numeric_limits<int>::max();
  for (const std::uint8_t i : candidates) {
    const TRGB& c = m_palette[i];
    const int dr = c.r - r, dg = c.g - g, db = c.b - b;
    const int d = dr * dr + dg * dg + db * db;
    if (d < bestD) {
      bestD = d;
      best = i;
    }
  }
  return best;
}

TIEQuantized IEQuantize(const TIEBitmap& rgb, int maxColours, const TIEBitmap* alpha, int alphaThreshold) {
  if (rgb.PixelFormat() != ie24RGB) throw IEError("colour reduction needs a 24-bit image");
  // For example, 0 becomes 1 and 1000 becomes 256, which is the size of an 8-bit palette.
  maxColours = std::clamp(maxColours, 1, 256);
  const int w = rgb.Width(), h = rgb.Height();
  // An alpha plane of the wrong size is ignored, and every pixel then counts.
  if (alpha && (alpha->Width() != w || alpha->Height() != h)) alpha = nullptr;
  const auto skipped = [&](const std::uint8_t* a, int x) { return a && a[x] < alphaThreshold; };

  TIEQuantized result;
  result.image.allocate(w, h, ie8p);
  auto& palette = result.image.Palette();

  // Few colours: keep them exactly.
  std::unordered_map<std::uint32_t, std::uint8_t> exact;
  bool fits = true;
  for (int y = 0; y < h && fits; ++y) {
    const std::uint8_t* p = rgb.Scanline(y);
    const std::uint8_t* a = alpha ? alpha->Scanline(y) : nullptr;
    for (int x = 0; x < w; ++x, p += 3) {
      if (skipped(a, x)) continue;
      // Indices are given in the order colours first appear. The limit is tested only for a new
      // colour, so exactly maxColours distinct colours still fit.
      const std::uint32_t key = p[0] | p[1] << 8 | p[2] << 16;
      if (exact.count(key)) continue;
      if (static_cast<int>(exact.size()) == maxColours) {
        fits = false;
        break;
      }
      const auto index = static_cast<std::uint8_t>(exact.size());
      exact.emplace(key, index);
      palette[index] = TRGB{p[0], p[1], p[2]};
    }
  }
  if (fits) {
    for (int y = 0; y < h; ++y) {
      const std::uint8_t* p = rgb.Scanline(y);
      const std::uint8_t* a = alpha ? alpha->Scanline(y) : nullptr;
      std::uint8_t* out = result.image.Scanline(y);
      for (int x = 0; x < w; ++x, p += 3)
        out[x] = skipped(a, x) ? 0 : exact[static_cast<std::uint32_t>(p[0] | p[1] << 8 | p[2] << 16)];
    }
    // If every pixel was skipped, no colour was found; one colour is reported and every index is
    // 0.
    result.colours = std::max<int>(1, static_cast<int>(exact.size()));
    return result;
  }
  exact.clear();

  std::vector<TRGB> chosen = medianCut(rgb, maxColours, alpha, alphaThreshold);
  // Entries past those chosen are zeroed, because medianCut can return fewer than maxColours.
  palette.fill(TRGB{});
  std::copy(chosen.begin(), chosen.end(), palette.begin());
  result.colours = static_cast<int>(chosen.size());
  TIENearestColour nearest(std::move(chosen));
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* p = rgb.Scanline(y);
    const std::uint8_t* a = alpha ? alpha->Scanline(y) : nullptr;
    std::uint8_t* out = result.image.Scanline(y);
    for (int x = 0; x < w; ++x, p += 3)
      out[x] = skipped(a, x) ? 0 : static_cast<std::uint8_t>(nearest.find(p[2], p[1], p[0]));
  }
  return result;
}

}  // namespace pictaro
