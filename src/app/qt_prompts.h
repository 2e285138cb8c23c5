/*
 * Declares the Prompts implementation that shows real Qt dialogs, parented to the widget given
 * through setParent.
 */
#pragma once

#include "app/prompts.h"

class QWidget;

// The operator's real dialogs.
class QtPrompts : public Prompts {
public:
    void setParent(QWidget* parent) { parent_ = parent; }
    void message(const std::string& text, const std::string& caption, const std::string& detail) override;
    bool confirmExit() override;
    std::optional<std::string> openFileName(const std::string& folder) override;
    std::optional<std::string> saveFileName(const std::string& folder,
                                            const std::string& suggestion) override;
    std::optional<int32_t> chooseColor(int32_t current) override;

private:
    // Null until setParent is called; dialogs shown before then have no parent.
    QWidget* parent_ = nullptr;
};
