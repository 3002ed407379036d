// Fuzz target for one player's choisirCoup (JOUEUR names it; one program per player, since each
// defines choisirCoup), on any neighbour table the library takes (each record's count 0 to 8, its
// cells 0 to 47), in one of two kinds of turn:
// - any position, even one no game reaches, with its legal moves as getCoupsLegaux lists them;
// - a turn as the real host may relay it: a sound position (heights 0 to 5, a top of yellow or
//   red exactly on the occupied cells, yellow or red to move) and any list of 0 to 384 moves
//   between cells 0 to 47, legal or not, repeats included (the host checks no more than that).
// The turn must return (a watchdog stops it otherwise), must record with ecrireIndexCoup only
// indexes inside the list, or none, and must read nothing outside its records (the sanitizers
// tell).
//
// Two players answer otherwise, as they are specified to:
// - humain hands on the number typed, whatever it is: it reads the rest of the input as its
//   standard input, and must record exactly once the number that "%d" reads there, or -1 when
//   there is none;
// - ia_arbre answers with an index into the legal moves it finds itself: -1 when there are none,
//   and an index of its own list, not of the one relayed, in a turn of the second kind.
//
// Input:
//   432 bytes  the neighbour table (banc::lireTopologie)
//    97 bytes  the position
//     4 bytes  the seed of rand
//     1 byte   the kind of turn: bit 0 clear, the first kind; set, the second, and then follow
//              the count of moves (2 bytes, little-endian, taken modulo 385) and the moves
//              (2 bytes each, cells taken modulo 48); the position is made sound by taking each
//              height modulo 6, the top of an occupied cell as yellow or red by its lowest bit,
//              and the colour to move likewise
//   the rest   humain's standard input
// FUZZ_LISTES_LEGALES=1 in the environment keeps to the first kind.
#include "banc.h"
#include "hote.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#ifndef JOUEUR
#error "JOUEUR names the player under test"
#endif

// The neighbour table that libvaskor binds when it is loaded: this program is the player's host.
Voisins topologie[NB_COLONNES];

namespace {

constexpr bool HUMAIN = __builtin_strcmp(JOUEUR, "humain") == 0;
constexpr bool ARBRE = __builtin_strcmp(JOUEUR, "ia_arbre") == 0;

// The calls of the turn under way.
struct Appels {
    int32_t nombreCoups; // of the list handed over
    bool relayee;        // a list as the host may relay it, legal or not
    long nombre;
    int32_t dernier;
};
Appels appels;

// The number "%d" reads at the start of the text: blanks skipped, a sign, digits; held at the
// 32-bit bounds; -1 when there is none.
int32_t nombreTape(const uint8_t *texte, size_t taille) {
    size_t i = 0;
    while (i < taille && std::isspace(texte[i])) ++i;
    bool negatif = false;
    if (i < taille && (texte[i] == '-' || texte[i] == '+')) negatif = texte[i++] == '-';
    if (i >= taille || !std::isdigit(texte[i])) return -1;
    int64_t n = 0;
    for (; i < taille && std::isdigit(texte[i]); ++i)
        n = std::min<int64_t>(n * 10 + (texte[i] - '0'), int64_t(1) << 32);
    if (negatif) n = -n;
    return int32_t(std::clamp<int64_t>(n, INT32_MIN, INT32_MAX));
}

// FUZZ_LISTES_LEGALES=1 keeps to turns of the first kind: to fuzz a player past a fault known in
// the second.
bool listesLegalesSeulement() {
    static const bool oui = getenv("FUZZ_LISTES_LEGALES") != nullptr;
    return oui;
}

// A position the host lets through: heights 0 to 5, yellow or red on top of each stack and to
// move.
void rendreSaine(Position &p) {
    p.tour = uint8_t(JAUNE + (p.tour & 1));
    for (Colonne &c : p.colonnes) {
        c.hauteur = uint8_t(c.hauteur % (HAUTEUR_MAX + 1));
        c.sommet = c.hauteur == 0 ? uint8_t(VIDE) : uint8_t(JAUNE + (c.sommet & 1));
    }
}

// A list the host lets through: 0 to 384 moves between cells 0 to 47; the tail is zero.
ListeCoups lireListe(banc::Lecteur &lecteur) {
    ListeCoups l{};
    uint16_t n;
    lecteur.lire(&n, sizeof n);
    l.nombre = n % (MAX_COUPS + 1);
    for (int k = 0; k < l.nombre; ++k)
        l.coups[k] =
            Coup{uint8_t(lecteur.octet() % NB_COLONNES), uint8_t(lecteur.octet() % NB_COLONNES)};
    return l;
}

} // namespace

extern "C" void ecrireIndexCoup(int32_t index) {
    ++appels.nombre;
    appels.dernier = index;
    // Checked at once, so that the stack shows the call.
    if (!HUMAIN && !(ARBRE && (appels.relayee || (appels.nombreCoups == 0 && index == -1))))
        VERIFIER(index >= 0 && index < appels.nombreCoups,
                 JOUEUR " enregistre l'indice %d, hors de la liste de %d coups", index,
                 appels.nombreCoups);
}

// No game clock and 50 ms a move: a player that watches the time answers soon.
extern "C" Pendule lirePendule(void) {
    return Pendule{-1, 0, 50};
}
// No arguments of its own.
extern "C" const char *argumentJoueur(int32_t) {
    return nullptr;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *donnees, size_t taille) {
    banc::Lecteur lecteur{donnees, taille};
    banc::lireTopologie(lecteur, topologie);
    Position position;
    lecteur.lire(&position, sizeof position);
    uint32_t graine;
    lecteur.lire(&graine, sizeof graine);
    srand(graine);
    const bool relayee = (lecteur.octet() & 1) && !listesLegalesSeulement();
    ListeCoups liste;
    if (relayee) {
        rendreSaine(position);
        // The host passes on only the legal list of the position it gets (it checks every list),
        // and ia_arbre searches that position itself: it is given that list. The others are
        // also given any list, to show they survive one.
        liste = ARBRE ? getCoupsLegaux(position) : lireListe(lecteur);
    } else {
        liste = getCoupsLegaux(position);
    }

    appels = Appels{liste.nombre, relayee, 0, 0};
    {
        // humain reads the rest of the input; the others get an empty standard input.
        static const uint8_t rien = 0;
        banc::Silence silence(HUMAIN ? lecteur.suite() : &rien, HUMAIN ? lecteur.reste() : 0);
        banc::Chien chien(JOUEUR " (choisirCoup)", banc::delai(30));
        choisirCoup(position, liste);
    }
    if (HUMAIN) {
        const int32_t attendu = nombreTape(lecteur.suite(), lecteur.reste());
        VERIFIER(appels.nombre == 1 && appels.dernier == attendu,
                 "humain enregistre %ld fois (dernier %d) au lieu d'une fois %d", appels.nombre,
                 appels.dernier, attendu);
    }
    if (ARBRE && !relayee && liste.nombre == 0)
        VERIFIER(appels.nombre == 1 && appels.dernier == -1,
                 "ia_arbre sans coup légal enregistre %ld fois", appels.nombre);
    return 0;
}
