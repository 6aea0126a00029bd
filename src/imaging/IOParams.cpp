/*
 * Forgets everything read from a file by building a default parameter set, carrying the load and
 * save options and the plug-in text parameters into it, and moving it over this one.
 */
#include "imaging/IOParams.h"

namespace pictaro {

void TIOParams::ResetInfo() {
  TIOParams fresh;
  // Options survive; everything describing the previous file goes.
  fresh.JPEG_Quality = JPEG_Quality;
  fresh.PNG_Compression = PNG_Compression;
  fresh.TIFF_Compression = TIFF_Compression;
  fresh.BMP_Compression = BMP_Compression;
  fresh.EnableAdjustOrientation = EnableAdjustOrientation;
  fresh.ApplyICCProfile = ApplyICCProfile;
  fresh.UpdateEXIFThumbnail = UpdateEXIFThumbnail;
  fresh.TextParams = TextParams;
  *this = std::move(fresh);
}

}  // namespace pictaro
