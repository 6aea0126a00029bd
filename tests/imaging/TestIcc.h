#pragma once
// ICC profiles made with Little CMS for the tests that need one (they link Little CMS).

#include <lcms2.h>

#include <cstdint>
#include <vector>

namespace pictaro::test {

// The bytes of a profile; the profile is closed.
inline std::vector<std::uint8_t> profileBytes(cmsHPROFILE p) {
  cmsUInt32Number size = 0;
  cmsSaveProfileToMem(p, nullptr, &size);
  std::vector<std::uint8_t> out(size);
  cmsSaveProfileToMem(p, out.data(), &size);
  cmsCloseProfile(p);
  return out;
}

// An RGB profile with sRGB's primaries and linear tone curves: far enough from sRGB that
// converting from it changes pixels.
inline std::vector<std::uint8_t> linearRgbProfile() {
  cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
  cmsToneCurve* curves[3] = {linear, linear, linear};
  cmsCIExyY d65;
  cmsWhitePointFromTemp(&d65, 6504);
  const cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1}, {0.30, 0.60, 1}, {0.15, 0.06, 1}};
  std::vector<std::uint8_t> out = profileBytes(cmsCreateRGBProfile(&d65, &primaries, curves));
  cmsFreeToneCurve(linear);
  return out;
}

}  // namespace pictaro::test
