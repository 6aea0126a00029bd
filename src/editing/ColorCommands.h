#pragma once
// The colour commands of the "Edit" menu that change the preview without asking anything first:
// AutoEqualize, the colour-mode conversions and Negative, and the black-and-white conversion by a
// threshold the user picks in TFormThreshold. Each is one engine operation on the preview's
// processing object, which records the undo entry itself, so Undo Changes and the modified state
// work as for any other edit. AutoEqualize, gray and negative change only the selected pixels
// when the preview holds a selection; the black-and-white and 24-bit conversions change the whole
// image. Without an image nothing happens.
//
// The host must outlive the commands. Interface thread only. Engine errors are thrown to the
// caller (the window's command table shows them).

#include "editing/EditHost.h"

namespace pictaro {

class TColorCommands {
 public:
  explicit TColorCommands(TEditHost& host) : m_host(host) {}

  void autoEqualize();
  void convertTo24Bit();
  void convertToGray();
  void convertToBWOrdered();
  void convertToBWFloydSteinberg();
  void negative();
  // Asks for the threshold, then converts. The dialog cannot be cancelled: however it closes,
  // the image is converted with the threshold it shows.
  void convertToBWThreshold();

 private:
  TEditHost& m_host;
};

}  // namespace pictaro
