// The kinds of forfeit and their words. The seats find most of them (how a program ended), the game
// the others (an answer out of time, a broken frame, every answer refused); records, standings and
// pages write them as words, the words below and only these. A record may hold a word this referee
// does not know (a later referee's): it reads as AUTRE, and the record keeps the word.
#pragma once

#include <cstdint>
#include <iterator>
#include <string>

namespace arbitre {

enum class GenreForfait : uint8_t {
    AUCUN,      // no forfeit
    REFUS,      // every answer to one move refused
    TEMPS,      // no answer in the time allowed, or a clock run out
    BLOQUE,     // does not read what it is sent
    PROTOCOLE,  // a frame that breaks the protocol
    CONNEXION,  // the connection closed, the program gone without a crash
    PLANTAGE,   // the program crashed or exited with an error
    MEMOIRE,    // the program went past its memory
    PROCESSEUR, // the program went past its processor time
    FICHIER,    // the program wrote a file past its size limit
    ABANDON,    // a person left the game
    LANCEMENT,  // the program could not be started
    AUTRE,      // a word this referee does not know, read from a record
};

// Each kind's word, the one records, standings and pages write. AUCUN and AUTRE have none.
struct MotDeForfait {
    GenreForfait genre;
    const char *mot;
};
inline constexpr MotDeForfait MOTS_DES_FORFAITS[] = {
    {GenreForfait::REFUS, "refus"},         {GenreForfait::TEMPS, "temps"},
    {GenreForfait::BLOQUE, "bloqué"},       {GenreForfait::PROTOCOLE, "protocole"},
    {GenreForfait::CONNEXION, "connexion"}, {GenreForfait::PLANTAGE, "plantage"},
    {GenreForfait::MEMOIRE, "mémoire"},     {GenreForfait::PROCESSEUR, "processeur"},
    {GenreForfait::FICHIER, "fichier"},     {GenreForfait::ABANDON, "abandon"},
    {GenreForfait::LANCEMENT, "lancement"},
};
// Every kind between AUCUN and AUTRE has its word, in the order of the kinds.
static_assert([] {
    for (size_t k = 0; k < std::size(MOTS_DES_FORFAITS); ++k)
        if (MOTS_DES_FORFAITS[k].genre != GenreForfait(k + 1)) return false;
    return std::size(MOTS_DES_FORFAITS) + 1 == size_t(GenreForfait::AUTRE);
}());

inline std::string motDuForfait(GenreForfait genre) {
    for (const MotDeForfait &m : MOTS_DES_FORFAITS)
        if (m.genre == genre) return m.mot;
    return "";
}

// The kind a word names: AUCUN for the empty word, AUTRE for a word not in the table.
inline GenreForfait genreDuMot(const std::string &mot) {
    if (mot.empty()) return GenreForfait::AUCUN;
    for (const MotDeForfait &m : MOTS_DES_FORFAITS)
        if (mot == m.mot) return m.genre;
    return GenreForfait::AUTRE;
}

// Why a player forfeits, as the one who saw it says it: its kind (AUCUN: no forfeit) and what
// happened, in words for people.
struct MotifDeForfait {
    GenreForfait genre = GenreForfait::AUCUN;
    std::string detail;

    explicit operator bool() const { return genre != GenreForfait::AUCUN; }
};

} // namespace arbitre
