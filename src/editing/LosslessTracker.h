#pragma once
// Whether the preview still shows its file as stored, changed by nothing but quarter turns and
// mirrors: for a JPEG file Save can then turn the file's DCT blocks instead of encoding the
// picture again, and for any file it tells whether the preview differs from what the file holds.
//
// The tracker does not rely on every command telling it about changes: the processing object
// counts every change of the image (TImageProc::ChangeCount), and a change the tracker was not
// told about makes the state unknown. The quarter turns and flips report themselves with the
// readings before and after; Undo likewise. Before the answer is given, the picture itself is
// checked: turned back, it must be exactly what was loaded. And the file must still be the one
// the reader read (same size, modification time and inode as TIOParams recorded when it opened
// the file, so a change while the preview was being read counts too). One undo level, as the preview has.
// Interface thread only.

#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

#include "imaging/IEBitmap.h"
#include "imaging/IOParams.h"
#include "imaging/ImageProc.h"
#include "imaging/Orientation.h"

namespace pictaro {

class TLosslessTracker {
 public:
  // The preview shows the file `params` name exactly as the reader delivered it (turned upright
  // by params.EXIF_AppliedOrientation).
  void loaded(const TIOParams& params, const TIEBitmap& preview, const TImageProc& proc);
  // The preview was just written to its file by encoding it: the file holds the picture now, but
  // not block for block, so nothing more is saved losslessly until the next load.
  void savedEncoded(const TIOParams& params, const TIEBitmap& preview, const TImageProc& proc);
  // The file was just written from the preview by turning its blocks (fileTransform's answer);
  // `params` describe the new file.
  void writtenLosslessly(const TIOParams& params);
  void forget() { m_file.clear(); }

  // Whether the preview shows something other than its file holds, as far as the changes made
  // through `proc` tell: after Undo of the second of two edits, the picture still differs from
  // the file though the undo store is empty. False while nothing is tracked for that file.
  bool previewDiffers(const TIOParams& params, const TImageProc& proc) const;

  // A quarter turn or flip `op` ran through `proc`: its change count read `before` and `after`.
  void applied(TIEOrientationOp op, unsigned long before, unsigned long after);
  // Undo ran, likewise.
  void undone(unsigned long before, unsigned long after);

  // What to do to the file as stored so that it shows what `preview` shows, when nothing but
  // quarter turns and mirrors stand between them and the file is unchanged; none otherwise.
  std::optional<TIEOrientationOp> fileTransform(const TIOParams& params, const TIEBitmap& preview,
                                                const TImageProc& proc) const;

 private:
  // Accounts for changes between the last reading and `count` that nobody reported.
  void catchUp(unsigned long count);

  std::string m_file;         // empty: nothing tracked
  bool m_exact = false;       // the file holds the loaded picture block for block
  std::uint64_t m_inode = 0;  // the file as the reader read it (TIOParams' identity)
  std::int64_t m_size = 0;
  std::int64_t m_modifiedNs = 0;
  TIEOrientationOp m_stored;  // what turns the loaded picture into the file's stored pixels
  std::uint64_t m_digest = 0;
  int m_width = 0, m_height = 0;

  unsigned long m_count = 0;                     // the change count the states below belong to
  std::optional<TIEOrientationOp> m_state;       // what turns the loaded picture into the preview
  std::optional<TIEOrientationOp> m_beforeLast;  // the state the undo store holds
  std::optional<TIEOrientationOp> m_saved;       // the state the file shows
};

// A digest of a picture's pixels (row padding left out) and of its alpha channel, as they were
// before `op` turned them: IEBitmapDigest(p) equals IEBitmapDigest(p turned by op, op). One pass
// in row order, whatever the turn.
std::uint64_t IEBitmapDigest(const TIEBitmap& bitmap, TIEOrientationOp op = {});

}  // namespace pictaro
