#pragma once
// The "Equalization" page of the preview dialog: the histogram of the dialog's source, the
// threshold ruler (limits Down and Up: a channel at or below Down turns black, then one above Up
// white), the equalisation ruler (limits Low and High, stretched to 0 and 255), the list of
// channels a grip sets ("Red", "Green", "Blue", "Gray" for all three) and the "Equalize" button,
// which stays down and adds the automatic equalisation after the two.
//
// The limits are kept per channel: a grip moved sets them in the checked channels only, so the
// channels may end up with different limits; the numbers beside each ruler show them (red, green,
// blue). Interface thread only.

#include <QWidget>

#include "editing/EqualizeRanges.h"
#include "editing/PreviewPages.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace pictaro {

class TEqualizeHistogram;
class TEqualizeRuler;

class TPreviewPageEqualize : public QWidget {
  Q_OBJECT

 public:
  explicit TPreviewPageEqualize(QWidget* parent = nullptr);

  // The page's values into `values` (the Equalization fields only).
  void readValues(TPreviewValues& values) const;
  // Shows `values`' Equalization fields; raises no changed().
  void writeValues(const TPreviewValues& values);
  // The histogram of the dialog's source as it stands now.
  void setSource(const TIEBitmap& source);
  TIEEqualizeChannels channels() const;

  TEqualizeHistogram* HistogramEqualize;
  QLabel* LabelThreshold;  // "Threshold:"
  TEqualizeRuler* RulerThreshold;
  QLabel* LabelThresholdRed;  // the limits Down - Up per channel
  QLabel* LabelThresholdGreen;
  QLabel* LabelThresholdBlue;
  QLabel* LabelEqualize;  // "Equalization:"
  TEqualizeRuler* RulerEqualize;
  QLabel* LabelEqualizeRed;  // the limits Low - High per channel
  QLabel* LabelEqualizeGreen;
  QLabel* LabelEqualizeBlue;
  QGroupBox* GroupEqualizeChannels;  // "Channels"
  QCheckBox* CheckBoxEqualizeRed;
  QCheckBox* CheckBoxEqualizeGreen;
  QCheckBox* CheckBoxEqualizeBlue;
  QCheckBox* CheckBoxEqualizeGray;
  QPushButton* BtnEqualize;  // "Equalize", stays down

 signals:
  // A value the page passes changed by the user's hand.
  void changed();

 private:
  void RulerThresholdMoved(TIEGripPair before);
  void RulerEqualizeMoved(TIEGripPair before);
  void CheckBoxEqualizeClick();
  void showLimits();

  TRGB m_down{0, 0, 0}, m_up{255, 255, 255};
  TRGB m_low{0, 0, 0}, m_high{255, 255, 255};
};

}  // namespace pictaro
