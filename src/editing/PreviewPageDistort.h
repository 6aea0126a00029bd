#pragma once
// The preview dialog's pages that bend or light the picture: "Bump map", "Lens" and "Wave". Each
// page is the tab itself, its controls named public members; read() and write() carry its part
// of TPreviewValues, and `changed` says that the user moved one of its controls. Positions and
// sizes are in source pixels (the whole region the dialog works on), not in the panes' reduced
// copy.
//
// Interface thread only.

#include <QColor>
#include <QPoint>
#include <QWidget>
#include <optional>

#include "editing/PreviewPages.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QSpinBox;

namespace pictaro {

class TImageView;
class TLangChanger;
struct TViewGeometry;

// The source pixel under the view pixel (viewX, viewY) of a pane that shows a reduction of a
// sourceWidth x sourceHeight source; none when the point lies beside the image.
std::optional<QPoint> IEPanePointToSource(const TViewGeometry& pane, int viewX, int viewY, int sourceWidth,
                                          int sourceHeight);

class TPreviewPageBumpMap : public QWidget {
  Q_OBJECT

 public:
  // `lang` (may be null) translates the colour dialog's title.
  TPreviewPageBumpMap(QWidget* parent, const TLangChanger* lang);

  void read(TPreviewValues& values) const;
  void write(const TPreviewValues& values);
  // Asks for the light's colour.
  void BtnBumpColorClick();

  QLabel* LabelBumpLeft;
  QSpinBox* EditBumpLeft;
  QLabel* LabelBumpTop;
  QSpinBox* EditBumpTop;
  QLabel* LabelBumpWidth;
  QSpinBox* EditBumpWidth;
  QLabel* LabelBumpHeight;
  QSpinBox* EditBumpHeight;
  // The light's colour as #rrggbb, typed or chosen with the button, whose face shows it.
  QLabel* LabelBumpColor;
  QLineEdit* EditBumpColor;
  QPushButton* BtnBumpColor;
  QLabel* LabelBumpQuantity;
  QSlider* TrackBarBumpQuantity;
  QSpinBox* EditBumpQuantity;

 signals:
  void changed();

 private:
  void colorEdited();

  const TLangChanger* m_lang;
  QColor m_color{Qt::white};
};

class TPreviewPageLens : public QWidget {
  Q_OBJECT

 public:
  explicit TPreviewPageLens(QWidget* parent);

  void read(TPreviewValues& values) const;
  void write(const TPreviewValues& values);
  // While this page shows, a left click on `pane`, which shows a reduction of `source`, puts the
  // lens's centre on the clicked point; the click then does not zoom. Both outlive the page.
  void watchSourcePane(TImageView* pane, const TIEBitmap* source);
  // Centres the lens on a point of the source.
  void placeLens(QPoint sourcePoint);

  QLabel* LabelLensLeft;  // "Left:"
  QSpinBox* EditLensLeft;
  QLabel* LabelLensTop;  // "Top:"
  QSpinBox* EditLensTop;
  QLabel* LabelLensWidth;
  QSpinBox* EditLensWidth;
  QLabel* LabelLensHeight;
  QSpinBox* EditLensHeight;
  QLabel* LabelLensRefraction;  // "Refraction:"
  QSpinBox* EditLensRefraction;
  QLabel* LabelLensHint;

 signals:
  void changed();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TImageView* m_pane = nullptr;
  const TIEBitmap* m_source = nullptr;
};

class TPreviewPageWave : public QWidget {
  Q_OBJECT

 public:
  explicit TPreviewPageWave(QWidget* parent);

  void read(TPreviewValues& values) const;
  void write(const TPreviewValues& values);

  QLabel* LabelWaveAmplitude;
  QSpinBox* EditWaveAmplitude;
  QLabel* LabelWaveLength;
  QSpinBox* EditWaveLength;
  QLabel* LabelWavePhase;
  QSlider* TrackBarWavePhase;
  QSpinBox* EditWavePhase;
  QCheckBox* CheckBoxWaveReflective;  // "Reflective"

 signals:
  void changed();
};

}  // namespace pictaro
