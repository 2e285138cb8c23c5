#pragma once

#include "app/prompts.h"

class QWidget;

// The operator's real dialogs.
class QtPrompts : public Prompts {
public:
    void setParent(QWidget* parent) { parent_ = parent; }
    void message(const std::string& text, const std::string& caption, const std::string& detail) override;
    bool confirmExit() override;

private:
    QWidget* parent_ = nullptr;
};
