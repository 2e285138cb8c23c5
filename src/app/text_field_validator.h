#pragma once

#include <QValidator>

// What the edits of the program hold, typed or pasted: never a control
// character (a pasted line break is dropped, as it would break the settings
// file), letters a..z as capitals and nothing else changed; where `accepted`
// is given, only the characters it accepts: any other is refused as typed.
class TextFieldValidator : public QValidator {
public:
    using Accepted = bool (*)(char32_t);
    explicit TextFieldValidator(QObject* parent, Accepted accepted = nullptr)
        : QValidator(parent), accepted_(accepted) {}

    State validate(QString& input, int& cursor) const override;

private:
    Accepted accepted_;
};
