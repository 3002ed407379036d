// The greeting: a seat's BONJOUR awaited, its BIENVENUE sent with its colour.
#include "sieges/siege_interne.h"

namespace arbitre {

using interne::interrompue;

// Waits for the seat's greeting, checks it, then answers with the colour. A seat's failure comes
// back through motif with an empty Erreur, so callers must read both; only an interruption returns
// interrompue(). The seat is marked accueilli only once the answer has been sent.
Erreur accueillir(Siege &s, uint8_t couleur, int delaiMs, int interruption, MotifDeForfait &motif) {
    motif = {};
    protocole::Trame trame;
    switch (recevoir(s, trame, delaiMs, interruption)) {
    case Echange::OK:
        break;
    case Echange::INTERROMPUE:
        return interrompue();
    case Echange::DELAI:
        motif = {GenreForfait::TEMPS, "pas de salut dans le temps permis"};
        return {};
    case Echange::TROP_LONGUE:
        motif = {GenreForfait::PROTOCOLE, "trame de longueur invalide"};
        return {};
    default:
        arreter(s, 1000);
        motif = constaterFin(s, "connexion perdue");
        return {};
    }
    const char *faute = nullptr;
    protocole::Salut salut;
    if (!protocole::lireBonjour(trame, salut, &faute)) {
        // Relies on lireBonjour setting faute whenever it refuses, since a std::string cannot be
        // built from null.
        motif = {GenreForfait::PROTOCOLE,
                 std::string(faute) + " à l'accueil (" + protocole::nomType(trame.type) + ")"};
        return {};
    }
    uint8_t d[protocole::TAILLE_BIENVENUE];
    // The full delay applies again here: with delaiMs at 1000, both exchanges together may take
    // about 2000 ms.
    const Echange e = envoyer(s, protocole::BIENVENUE, d, protocole::coderBienvenue(couleur, d),
                              delaiMs, interruption);
    if (e == Echange::INTERROMPUE) return interrompue();
    // Unlike on reception, a timeout here also stops the seat.
    if (e != Echange::OK) {
        arreter(s, 1000);
        motif = constaterFin(s, "connexion perdue à l'accueil");
        return {};
    }
    s.accueilli = true;
    return {};
}

} // namespace arbitre
