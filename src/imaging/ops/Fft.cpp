#include "imaging/ops/Fft.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>

#include "imaging/PixelConvert.h"
#include "imaging/Progress.h"
#include "imaging/ops/OpsCommon.h"

namespace pictaro {

namespace {

// FFTW's planner keeps global state: creating and destroying plans must not overlap between
// threads. Executing a plan may.
std::mutex& plannerMutex() {
  static std::mutex m;
  return m;
}

// The transform holds 16 bytes a pixel; beyond this the filter declines rather than exhaust the
// machine.
constexpr std::size_t kMaxTransformBytes = std::size_t(4) << 30;

// One channel's in-place real-to-complex transform: rows of `stride` doubles hold the samples,
// the same memory then holds height x (width / 2 + 1) coefficients, the left half of the
// spectrum; the right half is the mirror of the left.
class ChannelTransform {
 public:
  ChannelTransform(int width, int height) : m_w(width), m_h(height), m_cw(width / 2 + 1) {
    const std::size_t bytes = static_cast<std::size_t>(m_h) * 2 * m_cw * sizeof(double);
    if (bytes > kMaxTransformBytes) return;
    // The image's own allocator: a large transform lands on huge pages, which saves most of the
    // page faults of touching it the first time. When the memory cannot be had, std::bad_alloc
    // goes to the caller; the processing frame puts the image and its undo back.
    m_buffer = detail::allocatePixels(bytes);
    m_data = reinterpret_cast<double*>(m_buffer.get());
    auto* coeffs = reinterpret_cast<fftw_complex*>(m_data);
    std::lock_guard lock(plannerMutex());
    m_forward = fftw_plan_dft_r2c_2d(m_h, m_w, m_data, coeffs, FFTW_ESTIMATE);
    m_inverse = fftw_plan_dft_c2r_2d(m_h, m_w, coeffs, m_data, FFTW_ESTIMATE);
  }
  ~ChannelTransform() {
    std::lock_guard lock(plannerMutex());
    if (m_forward) fftw_destroy_plan(m_forward);
    if (m_inverse) fftw_destroy_plan(m_inverse);
  }
  ChannelTransform(const ChannelTransform&) = delete;
  ChannelTransform& operator=(const ChannelTransform&) = delete;

  bool ok() const { return m_forward && m_inverse; }
  int coeffWidth() const { return m_cw; }
  double* samples(int y) { return m_data + static_cast<std::size_t>(y) * 2 * m_cw; }
  fftw_complex* coeffs(int ky) { return reinterpret_cast<fftw_complex*>(m_data) + static_cast<std::size_t>(ky) * m_cw; }
  void forward() { fftw_execute(m_forward); }
  void inverse() { fftw_execute(m_inverse); }

  // Loads channel `channel` (0 blue, 1 green, 2 red) of an ie24RGB bitmap, or its gray value
  // when `channel` is negative.
  void load(const TIEBitmap& b, int channel) {
    for (int y = 0; y < m_h; ++y) {
      const std::uint8_t* p = b.Scanline(y);
      double* s = samples(y);
      if (channel < 0)
        for (int x = 0; x < m_w; ++x, p += 3) s[x] = IEGray(p[2], p[1], p[0]);
      else
        for (int x = 0; x < m_w; ++x, p += 3) s[x] = p[channel];
    }
  }

  // Sets the coefficients marked in `mask` (height x coeffWidth, empty for none) to zero.
  void clear(const std::vector<std::uint8_t>& mask) {
    if (mask.empty()) return;
    for (int ky = 0; ky < m_h; ++ky) {
      fftw_complex* c = coeffs(ky);
      const std::uint8_t* m = mask.data() + static_cast<std::size_t>(ky) * m_cw;
      for (int kx = 0; kx < m_cw; ++kx)
        if (m[kx]) c[kx][0] = c[kx][1] = 0;
    }
  }

  // Writes the inverse transform, normalised and rounded, into channel `channel` of `b`, or into
  // all three when `channel` is negative.
  void store(TIEBitmap& b, int channel) {
    const double n = static_cast<double>(m_w) * m_h;
    for (int y = 0; y < m_h; ++y) {
      std::uint8_t* p = b.Scanline(y);
      const double* s = samples(y);
      for (int x = 0; x < m_w; ++x, p += 3) {
        double v = s[x] / n;
        v = v < -1 ? -1 : (v > 256 ? 256 : v);
        const std::uint8_t c = IELimitRound(v);
        if (channel < 0)
          p[0] = p[1] = p[2] = c;
        else
          p[channel] = c;
      }
    }
  }

 private:
  int m_w, m_h, m_cw;
  std::unique_ptr<std::uint8_t[], detail::PixelDeleter> m_buffer;
  double* m_data = nullptr;
  fftw_plan m_forward = nullptr;
  fftw_plan m_inverse = nullptr;
};

// Frequency index of a column (row) of the centred spectrum.
int frequencyIndex(int pos, int n) { return ((pos - n / 2) % n + n) % n; }

// Marks, in the left half of the spectrum, every coefficient inside a rectangle or whose
// mirror lies inside one. Empty when no rectangle reaches into the spectrum.
std::vector<std::uint8_t> clearMask(int w, int h, const std::vector<TIEFftRect>& rects) {
  const int cw = w / 2 + 1;
  std::vector<std::uint8_t> mask;
  // Per spectrum column: its frequency index and that of its mirror (w when in the right half,
  // which is not stored). Rows likewise, as offsets into the mask.
  std::vector<int> kx, mx;
  std::vector<std::size_t> ky, my;
  for (const TIEFftRect& r : rects) {
    const int x1 = std::max(r.left, 0), x2 = std::min(r.right, w);
    const int y1 = std::max(r.top, 0), y2 = std::min(r.bottom, h);
    if (x1 >= x2 || y1 >= y2) continue;
    if (mask.empty()) {
      mask.assign(static_cast<std::size_t>(h) * cw, 0);
      for (int u = 0; u < w; ++u) {
        const int k = frequencyIndex(u, w), m = (w - k) % w;
        kx.push_back(k < cw ? k : -1);
        mx.push_back(m < cw ? m : -1);
      }
      for (int v = 0; v < h; ++v) {
        const int k = frequencyIndex(v, h);
        ky.push_back(static_cast<std::size_t>(k) * cw);
        my.push_back(static_cast<std::size_t>((h - k) % h) * cw);
      }
    }
    for (int v = y1; v < y2; ++v) {
      std::uint8_t* own = mask.data() + ky[v];
      std::uint8_t* mirror = mask.data() + my[v];
      for (int u = x1; u < x2; ++u) {
        if (kx[u] >= 0) own[kx[u]] = 1;
        if (mx[u] >= 0) mirror[mx[u]] = 1;
      }
    }
  }
  return mask;
}

bool isRGB(const TIEBitmap& b) { return !b.empty() && b.PixelFormat() == ie24RGB; }

}  // namespace

void IEFftFilter(TIEBitmap& bitmap, bool grayScale, const std::vector<TIEFftRect>& cleared) {
  if (!isRGB(bitmap)) return;
  const int w = bitmap.Width(), h = bitmap.Height();
  ChannelTransform t(w, h);
  if (!t.ok()) return;
  const std::vector<std::uint8_t> mask = clearMask(w, h, cleared);
  const int planes = grayScale ? 1 : 3;
  // Progress between the passes: the two transforms take most of the time, and cannot stop
  // inside. Stopped after a plane's store, the bitmap is part filtered, for the caller to drop.
  constexpr int kSteps = 3;
  for (int plane = 0; plane < planes; ++plane) {
    const int channel = grayScale ? -1 : plane;
    IEProgress(plane * kSteps, planes * kSteps);
    t.load(bitmap, channel);
    t.forward();
    IEProgress(plane * kSteps + 1, planes * kSteps);
    t.clear(mask);
    t.inverse();
    IEProgress(plane * kSteps + 2, planes * kSteps);
    t.store(bitmap, channel);
  }
}

void IEFftSpectrum(const TIEBitmap& bitmap, bool grayScale, const std::vector<TIEFftRect>& cleared,
                   TIEBitmap& spectrum) {
  if (!isRGB(bitmap)) {
    spectrum.clear();
    return;
  }
  const int w = bitmap.Width(), h = bitmap.Height();
  ChannelTransform t(w, h);
  if (!t.ok()) {
    spectrum.clear();
    return;
  }
  const int cw = t.coeffWidth();
  const std::vector<std::uint8_t> mask = clearMask(w, h, cleared);
  const int planes = grayScale ? 1 : 3;
  const std::size_t planeSize = static_cast<std::size_t>(h) * cw;
  // log(1 + |X|) of the left half of each plane's spectrum, then one scale for all planes.
  std::vector<float> level(planeSize * planes);
  float top = 0;
  for (int plane = 0; plane < planes; ++plane) {
    IEProgress(plane, planes);
    t.load(bitmap, grayScale ? -1 : plane);
    t.forward();
    t.clear(mask);
    float* lv = level.data() + plane * planeSize;
    for (int ky = 0; ky < h; ++ky) {
      const fftw_complex* c = t.coeffs(ky);
      for (int kx = 0; kx < cw; ++kx) {
        const float v = static_cast<float>(std::log1p(std::sqrt(c[kx][0] * c[kx][0] + c[kx][1] * c[kx][1])));
        lv[static_cast<std::size_t>(ky) * cw + kx] = v;
        top = std::max(top, v);
      }
    }
  }
  const float scale = top > 0 ? 255 / top : 0;
  // Written to a bitmap of its own: `spectrum` may be `bitmap` itself.
  TIEBitmap out(w, h, ie24RGB);
  for (int v = 0; v < h; ++v) {
    const int ky = frequencyIndex(v, h);
    const int my = (h - ky) % h;
    std::uint8_t* p = out.Scanline(v);
    for (int u = 0; u < w; ++u, p += 3) {
      const int kx = frequencyIndex(u, w);
      // The right half of the spectrum mirrors the left one through the centre.
      const std::size_t at =
          kx < cw ? static_cast<std::size_t>(ky) * cw + kx : static_cast<std::size_t>(my) * cw + (w - kx);
      for (int c = 0; c < 3; ++c) {
        const int plane = grayScale ? 0 : c;
        p[c] = IELimitRound(level[plane * planeSize + at] * scale);
      }
    }
  }
  spectrum = std::move(out);
}

}  // namespace pictaro
