#pragma once

#include "app/settings.h"

#include <QDialog>
#include <functional>
#include <map>

class Prompts;

// "Change Colors": the ten colours of the wave view and the clock, each with
// a swatch and a "Change" button. Edits the settings in place and reports
// every change at once; the caller undoes a Cancel through the settings file.
class CColorsDlg : public QDialog {
    Q_OBJECT

public:
    struct Row {
        const char* label;
        int changeId;
        LiveInt Settings::*setting;
        int swatchTop;  // client pixels; every swatch spans x 130..180, 20 high
        int32_t defaultValue;
    };
    static const Row rows[10];

    CColorsDlg(Settings& settings, Prompts& prompts, std::function<void()> colorsChanged,
               QWidget* parent = nullptr);

    QWidget* control(int id) const;

    void OnChange(int row);
    void OnColorDefault();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintSwatches();

    Settings& settings_;
    Prompts& prompts_;
    std::function<void()> colorsChanged_;
    std::map<int, QWidget*> controls_;
};
