/*
 * Turns templates and typed text into what the keyer sends: expandMacros fills in the settings'
 * calls and report, while capitalsUpTo and txBoxText cut typed text to whole characters through
 * firstCharacters and put it in capitals.
 */
#include "transmit/tx_texts.h"
#include "transmit/keyer.h"
#include "transmit/utf8_characters.h"

void upperCase(std::string& text) {
    if (text.empty() || text.size() > 100) return;
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
}

std::string expandMacros(const std::string& templateText, const Settings& s) {
    std::string out;
    // Each value is copied only up to the room left under expandedTextLimit; the loop runs only
    // while out is below that limit, so the room is never negative.
    auto append = [&out](const std::string& value) { out.append(value, 0, expandedTextLimit - out.size()); };
    for (size_t i = 0; i < templateText.size() && out.size() < expandedTextLimit; ++i) {
        const char c = templateText[i];
        if (c != '%') {
            out.push_back(c);
            continue;
        }
        // A "%" that ends the template ends the output; otherwise the character after it is
        // consumed either way.
        if (++i == templateText.size()) break;
        switch (templateText[i]) {
            case 'M':
            case 'm':
                append(s.NewCall);
                break;
            case 'T':
            case 't':
                append(s.ToRadio);
                break;
            case 'R':
            case 'r':
                append(s.Report);
                break;
            default:
                break;
        }
    }
    return out;
}

std::string capitalsUpTo(const std::string& typed, size_t limit) {
    std::string text = firstCharacters(typed, limit);
    upperCase(text);
    return text;
}

TxBoxText txBoxText(const std::string& typed) {
    std::string shown = capitalsUpTo(typed, txBoxLimit);
    // Set apart by a blank: glued to the last letter, the end sign would
    // run the repeats together.
    if (shown.find('<') == std::string::npos) shown += shown.empty() || shown.back() == ' ' ? "<" : " <";
    return {shown, firstCharacters(shown, txBoxLimit)};
}

bool hasTemplateEnd(const std::string& templateText) { return templateText.find('<') != std::string::npos; }

int firstTemplateWithoutEnd(const Settings& s) {
    // Templates are numbered 1..6 over TX[0]..TX[5].
    for (int n = 1; n <= 6; ++n) {
        if (!hasTemplateEnd(s.TX[n - 1])) return n;
    }
    return 0;
}

std::string templateEndMessage(int n) { return "Tx text " + std::to_string(n) + " must end with < sign !"; }

bool txTextCharacter(char32_t c) { return keyerSends(c) || c == ' ' || c == '<'; }

bool templateCharacter(char32_t c) { return txTextCharacter(c) || c == '%'; }
