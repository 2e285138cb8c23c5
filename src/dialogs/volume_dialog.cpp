/*
 * Builds the fixed-size Change Volume dialog, laid out in dialog units, with a percentage slider
 * from 10 to 400 that starts at 100, a label showing the chosen percentage, and OK and Cancel
 * buttons. The slider updates the label and the stored factor through OnSliderReleased, which runs
 * once when a drag ends or straight away after a click or key. volumeFactor() returns whatever
 * value the last such update stored.
 */
#include "dialogs/volume_dialog.h"
#include "app/dialog_units.h"

#include <QLabel>
#include <QPushButton>
#include <QSlider>

CVolumeDlg::CVolumeDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Change Volume");
    setFont(dialogFont());
    // The size comes from the dialog-unit rectangle alone, so the dialog cannot be resized.
    setFixedSize(dialogUnitsToPixels(0, 0, 186, 70).size());

    auto* caption = new QLabel("Change volume to:", this);
    caption->setGeometry(dialogUnitsToPixels(10, 10, 70, 8));
    label_ = new QLabel("100 %", this);
    label_->setObjectName("ctl1101");
    label_->setGeometry(dialogUnitsToPixels(84, 10, 40, 8));

    slider_ = new QSlider(Qt::Horizontal, this);
    slider_->setObjectName("ctl1100");
    slider_->setGeometry(dialogUnitsToPixels(7, 24, 172, 15));
    slider_->setTickPosition(QSlider::NoTicks);
    slider_->setRange(10, 400);
    slider_->setPageStep(10);
    slider_->setValue(100);
    // During a drag the value changes with the slider held down, so the label and factor wait for
    // the release.
    connect(slider_, &QSlider::sliderReleased, this, &CVolumeDlg::OnSliderReleased);
    // Clicks on the groove and keys move it without a drag.
    connect(slider_, &QSlider::valueChanged, this, [this] {
        // Held down means a drag is under way; the release handler catches that case.
        if (!slider_->isSliderDown()) OnSliderReleased();
    });

    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("ctl1");
    ok->setGeometry(dialogUnitsToPixels(36, 49, 50, 14));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("ctl2");
    cancel->setGeometry(dialogUnitsToPixels(100, 49, 50, 14));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CVolumeDlg::OnSliderReleased() {
    const int p = slider_->value();
    // The value is zero-padded to three digits, so 50 reads "050 %" and 400 reads "400 %".
    label_->setText(QString::asprintf("%03d %%", p));
    volumeFactor_ = p;
}
