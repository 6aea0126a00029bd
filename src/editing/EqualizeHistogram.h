#pragma once
// The histogram of the "Equalization" page: the counts of the channels checked in the page's list
// ("Red", "Green", "Blue" in their colours, "Gray" in gray) over the levels 0 .. 255, laid out
// level for level above the page's rulers (TEqualizeRuler's scale), with the two rulers' ranges
// marked: what falls outside the threshold range shaded, the equalisation limits as lines.
//
// The "value" property is what the program's test probe reports for it:
// "<channels shown, comma separated>|<threshold low>,<high>|<equalisation low>,<high>|<mean gray>",
// the mean gray level of the source as an integer (so that a changed source shows).
// Interface thread only.

#include <QWidget>

#include "editing/EqualizeRanges.h"

namespace pictaro {

class TEqualizeHistogram : public QWidget {
  Q_OBJECT
  Q_PROPERTY(QString value READ probeValue)

 public:
  explicit TEqualizeHistogram(QWidget* parent = nullptr);

  void setHistogram(const TIEChannelHistogram& histogram);
  void setChannels(TIEEqualizeChannels channels);
  void setRanges(TIEGripPair threshold, TIEGripPair equalize);
  QString probeValue() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  TIEChannelHistogram m_histogram;
  TIEEqualizeChannels m_channels;
  TIEGripPair m_threshold, m_equalize;
};

}  // namespace pictaro
