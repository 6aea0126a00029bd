#pragma once
// Tone adjustments: automatic histogram equalisation and the brightness / contrast / saturation
// step of the fast editing keys. Both work on ie24RGB; the kernels leave other formats alone.

#include "imaging/IEBitmap.h"
#include "imaging/ImageProc.h"

namespace pictaro {

// Equalises the gray-value histogram of the whole bitmap; inside each level's output range the
// 3 x 3 neighbourhood decides the new colour.
void histAutoEqualize(TIEBitmap& rgb);
// Brightness, contrast and saturation in percent (0 changes nothing). Brightness is a gain around
// value 1, contrast a curve pivoting on 170.
void adjustBrightnessContrastSaturation(TIEBitmap& rgb, int brightness, int contrast, int saturation);

void HistAutoEqualize(TImageProc& proc);
void AdjustBrightnessContrastSaturation(TImageProc& proc, int brightness, int contrast, int saturation);

}  // namespace pictaro
