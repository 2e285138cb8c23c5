/*
 * Cleans text as it is typed. Control characters and anything the optional accepted_ predicate
 * refuses are dropped, ASCII a to z become upper case, and the cursor is moved to match. Because
 * the input is rewritten in place, the result is always Acceptable.
 */
#include "app/text_field_validator.h"

namespace {

bool isControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

}  // namespace

QValidator::State TextFieldValidator::validate(QString& input, int& cursor) const {
    QString kept;
    kept.reserve(input.size());
    int keptBeforeCursor = 0;
    // A surrogate pair is treated as a single character, so the filter sees the full code point
    // and never splits the pair.
    for (qsizetype at = 0; at < input.size();) {
        const bool pair =
            at + 1 < input.size() && input[at].isHighSurrogate() && input[at + 1].isLowSurrogate();
        const qsizetype width = pair ? 2 : 1;
        const char32_t character =
            pair ? QChar::surrogateToUcs4(input[at], input[at + 1]) : input[at].unicode();
        const bool keep = !isControl(character) && (!accepted_ || accepted_(character));
        if (keep) {
            if (character >= U'a' && character <= U'z') {
                kept += QChar(static_cast<char16_t>(character - U'a' + U'A'));
            } else {
                kept += input.mid(at, width);
            }
            // The cursor counts the UTF-16 units kept before it. For example, "a", U+0001, "b"
            // with the cursor at 3 becomes "AB" with the cursor at 2.
            if (at < cursor) keptBeforeCursor += static_cast<int>(width);
        }
        at += width;
    }
    input = kept;
    cursor = keptBeforeCursor;
    return Acceptable;
}
