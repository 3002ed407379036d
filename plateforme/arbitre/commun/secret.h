// Secrets handed to people (the browser seat's address, the arena's tokens): drawn from the
// kernel's random numbers, compared in a time that does not say where they differ, and kept only
// as their SHA-256 where they must be recognised later.
#pragma once

#include <string>
#include <string_view>

namespace arbitre {

// 128 random bits, in 32 hexadecimal digits.
std::string jetonAuHasard();

// Whether a equals b, in a time that does not depend on where they differ.
bool egauxEnTempsConstant(std::string_view a, std::string_view b);

// The SHA-256 of a text, in 64 hexadecimal digits.
std::string empreinte(std::string_view texte);

} // namespace arbitre
