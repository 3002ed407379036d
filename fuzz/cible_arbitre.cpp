// Fuzz target for the referee's side of the protocol: a whole game of the real referee
// (jouerPartie) between two connections already greeted, as in network play, each feeding it any
// byte stream in place of a host's answers and then closing. Checked afterwards, from the rules
// library and the layouts:
// - every move recorded is the listed move at the recorded index, legal, played by the colour to
//   move; a game without forfeit or interruption went on to a position without legal move; the
//   result and the score follow from the final position or the forfeit;
// - the record reads back from its JSON line the same;
// - what the referee sent each player: whole frames only, each TOUR carrying a sound position and
//   its legal moves, one REFUS per refusal recorded, one TOUR per answer asked for, and FIN at most
//   once and last.
//
// Input:
//   1 byte     options: attempts 1 + (bits 0-1), random move after refusals (bit 2), lines and
//              pictures of the game on standard output (bit 3), in colours (bit 4)
//   1 byte     opening: bits 0-1 moves drawn by index among the legal ones, the rest their draw
//   2 bytes    n, the length of yellow's stream (little-endian)
//   n bytes    yellow's stream; the rest is red's (each at most flux::FLUX_MAX bytes)
#include "commun/processus.h"
#include "commun/texte.h"
#include "flux.h"
#include "partie/jeu.h"
#include "partie/narrateur.h"
#include "plateau.h"
#include "registres/enregistrement.h"

#include <algorithm>
#include <csignal>
#include <string>
#include <thread>

namespace {

using namespace arbitre;
using protocole::Lecture;

struct Envoye {
    int tours = 0, refus = 0, fins = 0;
};

uint8_t autre(uint8_t couleur) {
    return couleur == JAUNE ? ROUGE : JAUNE;
}

// The referee's pipe for SIGINT and SIGTERM is made once, with the fuzzer's own handlers left in
// place: a stop of the fuzzer stays a stop of the fuzzer.
void preparerInterruption() {
    static const bool fait = [] {
        struct sigaction interruption, terminaison;
        sigaction(SIGINT, nullptr, &interruption);
        sigaction(SIGTERM, nullptr, &terminaison);
        descripteurInterruption();
        sigaction(SIGINT, &interruption, nullptr);
        sigaction(SIGTERM, &terminaison, nullptr);
        return true;
    }();
    (void)fait;
}

// A frame found in the bytes, as the hosts' readers take it.
protocole::Trame enTrame(const flux::Trame &t) {
    protocole::Trame trame{t.type, t.taille, {}};
    std::memcpy(trame.donnees, t.donnees, t.taille);
    return trame;
}

// The frames the referee sent to one player.
Envoye lireEnvois(const std::vector<uint8_t> &octets, uint8_t couleur, const Partie &partie) {
    using namespace protocole;
    Envoye e;
    size_t debut = 0;
    while (debut < octets.size()) {
        const flux::Trame t = flux::trameEn(octets.data(), octets.size(), debut);
        VERIFIER(t.lecture == Lecture::OK, "%s : l'arbitre envoie une trame incomplète ou invalide",
                 nomCouleur(couleur));
        VERIFIER(e.fins == 0, "%s : l'arbitre envoie une trame après FIN", nomCouleur(couleur));
        switch (t.type) {
        case TOUR: {
            VERIFIER(t.taille == TAILLE_TOUR, "TOUR de %u octets", t.taille);
            Position p;
            ListeCoups l;
            std::memcpy(&p, t.donnees, sizeof p);
            std::memcpy(&l, t.donnees + sizeof p, sizeof l);
            VERIFIER(flux::positionSaine(p) && p.tour == couleur,
                     "%s : l'arbitre envoie une position invalide", nomCouleur(couleur));
            const ListeCoups legaux = getCoupsLegaux(p);
            VERIFIER(legaux.nombre > 0 && std::memcmp(&l, &legaux, sizeof l) == 0,
                     "%s : la liste envoyée n'est pas celle des coups légaux", nomCouleur(couleur));
            // Its attempt and clock lie within the ranges the hosts check.
            Tour tour;
            const char *faute = nullptr;
            VERIFIER(lireTour(enTrame(t), tour, &faute), "%s : TOUR hors des bornes : %s",
                     nomCouleur(couleur), faute);
            ++e.tours;
            break;
        }
        case REFUS: {
            VERIFIER(t.taille == TAILLE_REFUS, "REFUS de %u octets", t.taille);
            Refuse refus;
            const char *faute = nullptr;
            VERIFIER(lireRefus(enTrame(t), refus, &faute), "%s : REFUS hors des bornes : %s",
                     nomCouleur(couleur), faute);
            ++e.refus;
            break;
        }
        case FIN: {
            VERIFIER(t.taille == TAILLE_FIN, "FIN de %u octets", t.taille);
            const Fin attendu{uint8_t(partie.resultat),
                              uint8_t(partie.interrompue               ? INTERROMPUE
                                      : partie.forfait.couleur != VIDE ? FORFAIT
                                                                       : NORMALE),
                              partie.score};
            VERIFIER(t.donnees[0] == attendu.resultat && t.donnees[1] == attendu.raison &&
                         std::memcmp(t.donnees + 2, &attendu.score, sizeof(Score)) == 0,
                     "%s : FIN ne dit pas l'issue de la partie", nomCouleur(couleur));
            ++e.fins;
            break;
        }
        default:
            banc::echec("%s : l'arbitre envoie une trame de type %d", nomCouleur(couleur), t.type);
        }
        debut = t.fin;
    }
    return e;
}

// The game as recorded, replayed with the rules library.
void verifierPartie(const Partie &p, const Position &depart, const std::vector<Coup> &ouverture) {
    Position position = depart;
    for (const Coup &c : ouverture) position = jouerCoup(position, c.origine, c.destination);
    for (size_t k = 0; k < p.coups.size(); ++k) {
        const CoupJoue &c = p.coups[k];
        const ListeCoups l = getCoupsLegaux(position);
        VERIFIER(c.couleur == position.tour, "coup %zu joué par la mauvaise couleur", k + 1);
        VERIFIER(c.indice >= 0 && c.indice < l.nombre, "coup %zu : indice %d hors de la liste",
                 k + 1, c.indice);
        VERIFIER(l.coups[c.indice].origine == c.coup.origine &&
                     l.coups[c.indice].destination == c.coup.destination,
                 "coup %zu : le coup enregistré n'est pas celui de l'indice", k + 1);
        position = jouerCoup(position, c.coup.origine, c.coup.destination);
    }
    const Score s = evaluerScore(position);
    VERIFIER(std::memcmp(&s, &p.score, sizeof s) == 0, "le score n'est pas celui de la fin");
    if (p.forfait.couleur != VIDE) {
        VERIFIER(p.resultat == autre(p.forfait.couleur), "forfait sans victoire de l'autre");
        VERIFIER(p.forfait.genre != GenreForfait::AUCUN && !p.forfait.detail.empty(),
                 "forfait sans motif");
    } else if (!p.interrompue) {
        VERIFIER(getCoupsLegaux(position).nombre == 0, "partie finie avant la fin, sans forfait");
        VERIFIER(p.resultat == plateau::vainqueur(s), "résultat différent du score");
    }
    for (const RefusNote &r : p.refus)
        VERIFIER(r.couleur == JAUNE || r.couleur == ROUGE, "refus sans couleur");
}

// The record of the game reads back from its line.
void verifierEnregistrement(const Partie &p) {
    Partie relue;
    std::string erreur;
    const Erreur e = depuisJson(versJson(p), relue);
    VERIFIER(!e, "l'enregistrement ne se relit pas : %s", e.raison.c_str());
    VERIFIER(relue.coups.size() == p.coups.size() && relue.refus.size() == p.refus.size() &&
                 relue.resultat == p.resultat && relue.forfait.couleur == p.forfait.couleur &&
                 std::memcmp(&relue.score, &p.score, sizeof p.score) == 0,
             "l'enregistrement relu diffère");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *donnees, size_t taille) {
    preparerInterruption();
    banc::Lecteur lecteur{donnees, taille};
    const uint8_t reglages = lecteur.octet(), tirage = lecteur.octet();
    uint16_t n;
    lecteur.lire(&n, sizeof n);
    const size_t nJaune = std::min<size_t>({n, lecteur.reste(), flux::FLUX_MAX});
    const uint8_t *jaune = lecteur.suite();
    const uint8_t *rouge = jaune + nJaune;
    const size_t nRouge = std::min(lecteur.reste() - nJaune, flux::FLUX_MAX);

    ConduitePartie options;
    options.essais = 1 + (reglages & 3);
    options.hasardSansCoup = reglages & 4;
    options.graine = tirage;

    const Position depart = plateau::POSITION_DEPART;
    std::vector<Coup> ouverture;
    Position p = depart;
    for (int k = 0; k < (tirage & 3); ++k) {
        const ListeCoups l = getCoupsLegaux(p);
        const Coup c = l.coups[(tirage >> 2) * 7 % l.nombre];
        ouverture.push_back(c);
        p = jouerCoup(p, c.origine, c.destination);
    }

    flux::Paire paires[3];
    flux::envoyerPuisFermer(paires[JAUNE].fd[0], jaune, nJaune);
    flux::envoyerPuisFermer(paires[ROUGE].fd[0], rouge, nRouge);
    Siege sieges[3];
    Siege *places[3] = {nullptr, &sieges[JAUNE], &sieges[ROUGE]};
    for (uint8_t c : {uint8_t(JAUNE), uint8_t(ROUGE)}) {
        sieges[c] = siegeReseau(paires[c].fd[1]);
        paires[c].fd[1] = -1; // the seat closes it when stopped
    }
    Narrateur silence;
    NarrateurTerminal terminal;
    terminal.couleurs = reglages & 16;
    Narrateur &narrateur = reglages & 8 ? static_cast<Narrateur &>(terminal) : silence;

    // What the referee sends is read as it comes, so that it never waits on a full buffer.
    std::vector<uint8_t> envois[3];
    std::thread lecteurs[3];
    for (uint8_t c : {uint8_t(JAUNE), uint8_t(ROUGE)})
        lecteurs[c] = std::thread([&, c] { envois[c] = flux::lireJusquaLaFin(paires[c].fd[0]); });

    const std::string noms[3] = {"", "jaune_sous_fuzz", "rouge_sous_fuzz"};
    Partie partie;
    {
        banc::Silence silence;
        banc::Chien chien("l'arbitre", banc::delai(20));
        partie = jouerPartie(places, noms, depart, ouverture, options, narrateur,
                             descripteurInterruption());
        for (uint8_t c : {uint8_t(JAUNE), uint8_t(ROUGE)}) arreter(sieges[c], 0);
    }
    for (uint8_t c : {uint8_t(JAUNE), uint8_t(ROUGE)}) lecteurs[c].join();

    VERIFIER(!partie.interrompue, "partie interrompue sans signal");
    verifierPartie(partie, depart, ouverture);
    verifierEnregistrement(partie);
    for (uint8_t c : {uint8_t(JAUNE), uint8_t(ROUGE)}) {
        const Envoye e = lireEnvois(envois[c], c, partie);
        int refus = 0, joues = 0;
        for (const RefusNote &r : partie.refus) refus += r.couleur == c;
        for (const CoupJoue &coup : partie.coups) joues += coup.couleur == c && !coup.hasard;
        // The answer that ended the game (lost connection, bad frame) was asked for too.
        const int dernier =
            partie.forfait.couleur == c && partie.forfait.genre != GenreForfait::REFUS;
        VERIFIER(e.refus == refus, "%s : %d REFUS envoyés pour %d refus enregistrés", nomCouleur(c),
                 e.refus, refus);
        VERIFIER(e.tours == refus + joues + dernier, "%s : %d TOUR envoyés pour %d réponses",
                 nomCouleur(c), e.tours, refus + joues + dernier);
    }
    return 0;
}
