#pragma once

#include <QDialog>
#include <cstdint>

class QLabel;
class QSlider;

// "Change Volume": a percentage of 10..400 chosen on a slider.
class CVolumeDlg : public QDialog {
    Q_OBJECT

public:
    explicit CVolumeDlg(QWidget* parent = nullptr);

    int32_t volumeFactor() const { return volumeFactor_; }
    QSlider* slider() const { return slider_; }
    QLabel* percentLabel() const { return label_; }

    // The slider let go: after a drag, a click or a key.
    void OnSliderReleased();

private:
    QSlider* slider_ = nullptr;
    QLabel* label_ = nullptr;
    int32_t volumeFactor_ = 100;
};
