/*
 * Draws random tokens, compares secrets and hashes text with SHA-256. The functions share no
 * state, and the two that produce text write lowercase hexadecimal, two digits a byte.
 */
#include "commun/secret.h"

#include <nettle/sha2.h>

#include <cstdint>
#include <cstdio>
#include <random>

namespace arbitre {

std::string jetonAuHasard() {
    std::random_device source; // the kernel's random numbers
    std::string jeton;
    for (int i = 0; i < 4; ++i) {
        char morceau[9];
        snprintf(morceau, sizeof morceau, "%08x", unsigned(source()));
        jeton += morceau;
    }
    return jeton;
}

// The lengths are folded in first, since a shorter a is read as if padded with zeros. The loop
// runs over the whole of b and only gathers differences, so no mismatch ends it early.
bool egauxEnTempsConstant(std::string_view a, std::string_view b) {
    unsigned difference = unsigned(a.size() ^ b.size());
    for (size_t i = 0; i < b.size(); ++i)
        difference |= unsigned(uint8_t(b[i]) ^ uint8_t(i < a.size() ? a[i] : 0));
    return difference == 0;
}

std::string empreinte(std::string_view texte) {
    sha256_ctx contexte;
    sha256_init(&contexte);
    sha256_update(&contexte, texte.size(), reinterpret_cast<const uint8_t *>(texte.data()));
    uint8_t octets[SHA256_DIGEST_SIZE];
    sha256_digest(&contexte, sizeof octets, octets);
    std::string hexa;
    for (uint8_t o : octets) {
        char deux[3];
        snprintf(deux, sizeof deux, "%02x", o);
        hexa += deux;
    }
    return hexa;
}

} // namespace arbitre
