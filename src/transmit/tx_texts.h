#pragma once

#include "app/settings.h"

#include <cstddef>
#include <string>

// The transmit texts: macro expansion of the standard templates and the rules
// the main window's edit boxes apply to what the operator typed.

inline constexpr size_t expandedTextLimit = 99;  // characters of an expanded template
inline constexpr size_t txBoxLimit = 89;         // characters a TX box keeps and the keyer loads
inline constexpr size_t callFieldLimit = 17;     // "My call:" and "To radio:"
inline constexpr size_t reportFieldLimit = 4;    // "Report:"

// a..z to A..Z, in place; empty texts and texts over 100 characters stay as they are.
void upperCase(std::string& text);

// %M, %T and %R (either case) become NewCall, ToRadio and Report; any other
// pair after "%" is dropped whole, a final "%" ends the text. At most 99
// characters, cut inside a copied value if need be.
std::string expandMacros(const std::string& templateText, const Settings& s);

// The first `limit` characters of what was typed, in capitals (the call fields).
std::string capitalsUpTo(const std::string& typed, size_t limit);

// A TX box after it lost the focus: `shown` goes back into the box (with
// " <" appended when it had no "<", or "<" after a final blank), `stored` is
// what the text set keeps. Limits count characters, not bytes.
struct TxBoxText {
    std::string shown;
    std::string stored;
};
TxBoxText txBoxText(const std::string& typed);

// A template must hold "<" somewhere.
bool hasTemplateEnd(const std::string& templateText);
// The first of TX1..TX6 without "<" as 1..6, or 0 when all have one.
int firstTemplateWithoutEnd(const Settings& s);
std::string templateEndMessage(int n);  // "Tx text %d must end with < sign !"

// What the operator may type into the call fields and the TX boxes: what the
// keyer sends, the blank and the end sign "<"; the templates also take "%".
bool txTextCharacter(char32_t c);
bool templateCharacter(char32_t c);
