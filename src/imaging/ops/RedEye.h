#pragma once
// Red-eye removal: darkens the pixels that are markedly redder than they are green and blue.

#include "imaging/IEBitmap.h"
#include "imaging/ImageProc.h"

namespace pictaro {

// Applies the red-eye rule to every pixel of an ie24RGB bitmap (other formats are left alone).
// With `progress`, reports each finished row through progress->Progress.
void removeRedEyes(TIEBitmap& rgb, TImageProc* progress = nullptr);

// The red-eye dialog's Remove: the rule on the selected pixels (the whole image without a
// selection), after turning the image into ie24RGB; one undo entry "RemoveRedEyes".
void RemoveRedEyes(TImageProc& proc);

}  // namespace pictaro
