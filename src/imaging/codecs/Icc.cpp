// Conversion of embedded ICC profiles to sRGB with Little CMS 2.
//
// Each call has its own lcms context, profiles and transform, so loads on several threads never
// share state; a context also keeps lcms's error reports away from the process-wide handler.

#include "imaging/codecs/Icc.h"

#include <lcms2.h>

#include <algorithm>
#include <iterator>
#include <memory>

namespace pictaro::icc {

namespace {

struct ContextDeleter {
  void operator()(cmsContext c) const { cmsDeleteContext(c); }
};
struct ProfileDeleter {
  void operator()(void* p) const { cmsCloseProfile(p); }
};
struct TransformDeleter {
  void operator()(void* t) const { cmsDeleteTransform(t); }
};
struct CurveDeleter {
  void operator()(cmsToneCurve* c) const { cmsFreeToneCurve(c); }
};

using Context = std::unique_ptr<std::remove_pointer_t<cmsContext>, ContextDeleter>;
using Profile = std::unique_ptr<void, ProfileDeleter>;
using Transform = std::unique_ptr<void, TransformDeleter>;
using Curve = std::unique_ptr<cmsToneCurve, CurveDeleter>;

void silence(cmsContext, cmsUInt32Number, const char*) {}

// Gray output keeps one channel: a gray profile with the sRGB tone curve, so gray pixels end
// up as the sRGB gray of the same lightness.
Profile srgbGray(cmsContext ctx) {
  const cmsFloat64Number params[5] = {2.4, 1.0 / 1.055, 0.055 / 1.055, 1.0 / 12.92, 0.04045};
  Curve curve(cmsBuildParametricToneCurve(ctx, 4, params));
  if (!curve) return nullptr;
  return Profile(cmsCreateGrayProfileTHR(ctx, cmsD50_xyY(), curve.get()));
}

bool usableAsInput(cmsHPROFILE p) {
  switch (cmsGetDeviceClass(p)) {
    case cmsSigInputClass:
    case cmsSigDisplayClass:
    case cmsSigOutputClass:
    case cmsSigColorSpaceClass: return true;
    default: return false;
  }
}

}  // namespace

bool toSRGB(TIEBitmap& bitmap, const std::vector<std::uint8_t>& profile) {
  if (bitmap.empty() || profile.size() < 128 || profile.size() > 0xFFFFFFFFu) return false;
  const TIEPixelFormat format = bitmap.PixelFormat();
  cmsColorSpaceSignature wanted;
  cmsUInt32Number inType, outType;
  switch (format) {
    case ie24RGB:
      wanted = cmsSigRgbData;
      inType = outType = TYPE_BGR_8;
      break;
    case ie48RGB:
      wanted = cmsSigRgbData;
      inType = outType = TYPE_RGB_16;
      break;
    case ieCMYK:
      wanted = cmsSigCmykData;
      inType = TYPE_CMYK_8;
      outType = TYPE_BGR_8;
      break;
    case ie8g:
      wanted = cmsSigGrayData;
      inType = outType = TYPE_GRAY_8;
      break;
    default: return false;
  }

  Context ctx(cmsCreateContext(nullptr, nullptr));
  if (!ctx) return false;
  cmsSetLogErrorHandlerTHR(ctx.get(), silence);
  Profile in(cmsOpenProfileFromMemTHR(ctx.get(), profile.data(), static_cast<cmsUInt32Number>(profile.size())));
  if (!in || cmsGetColorSpace(in.get()) != wanted || !usableAsInput(in.get())) return false;
  Profile out(format == ie8g ? srgbGray(ctx.get()) : Profile(cmsCreate_sRGBProfileTHR(ctx.get())));
  if (!out) return false;
  Transform xf(cmsCreateTransformTHR(ctx.get(), in.get(), inType, out.get(), outType, INTENT_PERCEPTUAL, 0));
  if (!xf) return false;

  const int width = bitmap.Width(), height = bitmap.Height();
  if (format == ieCMYK) {
    TIEBitmap rgb(width, height, ie24RGB);
    for (int y = 0; y < height; ++y) cmsDoTransform(xf.get(), bitmap.Scanline(y), rgb.Scanline(y), width);
    if (const TIEBitmap* alpha = bitmap.AlphaChannelOrNull()) rgb.AlphaChannel().assign(*alpha);
    bitmap = std::move(rgb);
    return true;
  }
  for (int y = 0; y < height; ++y) cmsDoTransform(xf.get(), bitmap.Scanline(y), bitmap.Scanline(y), width);
  return true;
}

std::vector<std::uint8_t> srgbProfile(bool gray) {
  Context ctx(cmsCreateContext(nullptr, nullptr));
  if (!ctx) return {};
  cmsSetLogErrorHandlerTHR(ctx.get(), silence);
  Profile profile(gray ? srgbGray(ctx.get()) : Profile(cmsCreate_sRGBProfileTHR(ctx.get())));
  cmsUInt32Number size = 0;
  if (!profile || !cmsSaveProfileToMem(profile.get(), nullptr, &size) || size == 0) return {};
  std::vector<std::uint8_t> bytes(size);
  if (!cmsSaveProfileToMem(profile.get(), bytes.data(), &size) || size < 128) return {};
  bytes.resize(size);
  // Little CMS stamps the creation time into the header, and the profile ID hashes it: the same
  // picture saved twice must give the same file, so the date is fixed and the ID left out (zero
  // means "not computed").
  static constexpr std::uint8_t kDate[12] = {0x07, 0xE8, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0};  // 2024-01-01
  std::copy(std::begin(kDate), std::end(kDate), bytes.begin() + 24);
  std::fill(bytes.begin() + 84, bytes.begin() + 100, 0);
  return bytes;
}

}  // namespace pictaro::icc
