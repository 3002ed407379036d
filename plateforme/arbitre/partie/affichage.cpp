#include "partie/affichage.h"

#include "langue.h"
#include "vaskor.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace arbitre {

std::string stocke::reponsesRefusees(int essais) {
    return std::to_string(essais) + " réponses refusées";
}

std::string stocke::indiceHorsListe(int32_t indice, int nombre) {
    return "indice " + std::to_string(indice) + " hors de la liste (0 à " +
           std::to_string(nombre - 1) + ")";
}

namespace {

struct Traduction {
    const char *stocke, *message;
};

constexpr Traduction TRADUCTIONS[] = {
    {stocke::PENDULE_EPUISEE, N_("clock run out")},
    {stocke::PAS_DE_REPONSE, N_("no answer in the time allowed")},
    {stocke::NE_LIT_PAS, N_("does not read its messages")},
    {stocke::LONGUEUR_INVALIDE, N_("frame of invalid length")},
    {stocke::CONNEXION_PERDUE, N_("connection lost")},
    {stocke::REPONSE_INVALIDE, N_("invalid answer")},
    {stocke::AUCUN_COUP_CHOISI, N_("no move chosen")},
};

// A protocol fault, followed by the type of the frame received: "type de trame inattendu (FIN)".
constexpr Traduction FAUTES[] = {
    {stocke::TYPE_INATTENDU, N_("unexpected frame type (%s)")},
    {stocke::TAILLE_INVALIDE, N_("invalid frame size (%s)")},
};

// The number written at byte p of s, within an int and a little less (the list's length is its
// last index plus one).
bool nombreEn(const std::string &s, size_t p, long &n) {
    if (p >= s.size()) return false;
    const char *debut = s.c_str() + p;
    char *fin = nullptr;
    errno = 0;
    n = strtol(debut, &fin, 10);
    return fin != debut && errno == 0 && n > INT_MIN && n < INT_MAX;
}

} // namespace

std::string motifAffiche(const std::string &s) {
    for (const Traduction &t : TRADUCTIONS)
        if (s == t.stocke) return _(t.message);
    for (const Traduction &t : FAUTES) {
        const size_t n = strlen(t.stocke);
        if (s.size() > n + 3 && s.compare(0, n, t.stocke) == 0 && s.compare(n, 2, " (") == 0 &&
            s.back() == ')')
            return langue::formater(_(t.message), s.substr(n + 2, s.size() - n - 3).c_str());
    }
    // The numbers read back must write the stored text again: anything else is not the game's.
    long essais = 0, indice = 0, dernier = 0;
    if (nombreEn(s, 0, essais) && s == stocke::reponsesRefusees(int(essais)))
        return langue::formater(
            langue::pluriel("%d answer refused", "%d answers refused", (unsigned long)essais),
            int(essais));
    const size_t apres = s.find(" hors de la liste (0 à ");
    if (s.compare(0, 7, "indice ") == 0 && apres != std::string::npos && nombreEn(s, 7, indice) &&
        nombreEn(s, apres + strlen(" hors de la liste (0 à "), dernier) &&
        s == stocke::indiceHorsListe(int32_t(indice), int(dernier + 1)))
        return langue::formater(_("index %d outside the list (0 to %d)"), int(indice),
                                int(dernier));
    return s;
}

} // namespace arbitre
