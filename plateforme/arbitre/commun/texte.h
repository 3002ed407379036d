// Text from outside (record files, players' names) made safe to show.
#pragma once

#include <cstdint>
#include <string>

namespace arbitre {

// The text with every control character (C0, DEL and C1, which a terminal would obey) and every
// byte that is not UTF-8 written as \xHH, so that no name or message can drive the terminal.
std::string affichable(const std::string &texte);
// The same, line by line: the line ends and tabs are kept as they are (a program's messages,
// shown as lines).
std::string affichableParLignes(const std::string &texte);

// At most n bytes of the text, cut on a character boundary, with "…" when cut: enough of a bad
// value to recognise it in a message.
std::string extrait(const std::string &texte, size_t n = 60);

// Whether the bytes are valid UTF-8.
bool utf8Valide(const std::string &texte);

// The text as a POSIX shell reads it back: as it is when it holds only plain characters, else in
// single quotes. For commands the referee prints for a user to paste.
std::string pourLeShell(const std::string &texte);

// A colour's word: "jaune" or "rouge".
const char *nomCouleur(uint8_t couleur);

} // namespace arbitre
