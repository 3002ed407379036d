/*
 * Turns text of unknown content into something that can be printed, cut or pasted. longueurUtf8
 * measures one sequence at a time, and both utf8Valide and affichable walk the text by its answer,
 * which is 0 for a bad byte. affichableParLignes splits the text and gives each piece to
 * affichable.
 */
#include "commun/texte.h"

#include "vaskor.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace arbitre {

namespace {

// The length of the UTF-8 sequence at texte[i], or 0 when it is not one.
size_t longueurUtf8(const std::string &texte, size_t i) {
    const auto octet = [&](size_t k) { return uint8_t(texte[k]); };
    const uint8_t c = octet(i);
    if (c < 0x80) return 1;
    // C0 and C1 could only begin overlong forms, and F5 upwards would pass U+10FFFF, so they get 0
    // like a stray continuation byte.
    size_t n = c >= 0xc2 && c <= 0xdf   ? 2
               : c >= 0xe0 && c <= 0xef ? 3
               : c >= 0xf0 && c <= 0xf4 ? 4
                                        : 0;
    if (n == 0 || i + n > texte.size()) return 0;
    for (size_t k = 1; k < n; ++k)
        if ((octet(i + k) & 0xc0) != 0x80) return 0;
    // Overlong forms, surrogates and code points past U+10FFFF.
    if ((c == 0xe0 && octet(i + 1) < 0xa0) || (c == 0xed && octet(i + 1) > 0x9f) ||
        (c == 0xf0 && octet(i + 1) < 0x90) || (c == 0xf4 && octet(i + 1) > 0x8f))
        return 0;
    return n;
}

} // namespace

bool utf8Valide(const std::string &texte) {
    for (size_t i = 0; i < texte.size();) {
        const size_t n = longueurUtf8(texte, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

std::string affichable(const std::string &texte) {
    std::string r;
    r.reserve(texte.size());
    for (size_t i = 0; i < texte.size();) {
        const size_t n = longueurUtf8(texte, i);
        const uint8_t c = uint8_t(texte[i]);
        // C1 controls are U+0080 to U+009F: C2 80 to C2 9F.
        const bool controle = (n == 1 && (c < 0x20 || c == 0x7f)) ||
                              (n == 2 && c == 0xc2 && uint8_t(texte[i + 1]) < 0xa0);
        if (n == 0 || controle) {
            // A bad byte is escaped alone and the scan resumes right after it, so a valid
            // character that follows is kept; a C1 control is escaped as both its bytes.
            const size_t k = n == 0 ? 1 : n;
            for (size_t j = 0; j < k; ++j) {
                char hex[8];
                snprintf(hex, sizeof hex, "\\x%02x", unsigned(uint8_t(texte[i + j])));
                r += hex;
            }
            i += k;
        } else {
            r.append(texte, i, n);
            i += n;
        }
    }
    return r;
}

std::string extrait(const std::string &texte, size_t n) {
    if (texte.size() <= n) return texte;
    // With n = 2, "aé" (61 c3 a9) has a continuation byte at index 2, so the cut moves back to 1
    // and gives "a…".
    size_t fin = n;
    while (fin > 0 && (uint8_t(texte[fin]) & 0xc0) == 0x80) --fin;
    return texte.substr(0, fin) + "…";
}

std::string pourLeShell(const std::string &texte) {
    const bool simple = !texte.empty() && std::all_of(texte.begin(), texte.end(), [](char c) {
        return isalnum(uint8_t(c)) || strchr("_-./:@%+=,", c);
    });
    if (simple) return texte;
    std::string r = "'";
    // A quote cannot stand inside single quotes, so each one closes them, adds an escaped quote
    // and reopens them: it's becomes 'it'\''s'.
    for (char c : texte) r += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return r + "'";
}

const char *nomCouleur(uint8_t couleur) {
    return couleur == ROUGE ? "rouge" : "jaune";
}

std::string affichableParLignes(const std::string &texte) {
    std::string r;
    size_t debut = 0;
    // k goes one past the last character so that the final piece, which no separator ends, is
    // added too.
    for (size_t k = 0; k <= texte.size(); ++k)
        if (k == texte.size() || texte[k] == '\n' || texte[k] == '\t') {
            r += affichable(texte.substr(debut, k - debut));
            if (k < texte.size()) r += texte[k];
            debut = k + 1;
        }
    return r;
}

} // namespace arbitre
