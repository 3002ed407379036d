#include "partie/jeu.h"

#include "commun/horodatage.h"
#include "partie/affichage.h"
#include "partie/regles.h"
#include "plateau.h"
#include "protocole.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>

namespace arbitre {

bool lireCadence(const std::string &texte, Cadence &cadence) {
    const char *debut = texte.c_str();
    char *fin = nullptr;
    Cadence c;
    c.base = strtod(debut, &fin);
    if (fin == debut) return false;
    if (*fin == '+') {
        const char *inc = fin + 1;
        c.increment = strtod(inc, &fin);
        if (fin == inc) return false;
    }
    // A clock of a million seconds is already more than anyone waits; it also keeps every
    // duration in milliseconds within 32 bits.
    if (*fin || !std::isfinite(c.base) || !std::isfinite(c.increment) || c.base <= 0 ||
        c.base > 1e6 || c.increment < 0 || c.increment > 1e6)
        return false;
    cadence = c;
    return true;
}

std::string ecrireCadence(const Cadence &c) {
    char texte[64];
    snprintf(texte, sizeof texte, "%g+%g", c.base, c.increment);
    return texte;
}

namespace {

using protocole::Trame;

uint8_t adversaire(uint8_t couleur) {
    return couleur == JAUNE ? ROUGE : JAUNE;
}

Partie nouvelle(const std::string noms[3], const Position &depart,
                const std::vector<Coup> &ouverture, const ConduitePartie &options) {
    Partie partie;
    partie.jaune = noms[JAUNE];
    partie.rouge = noms[ROUGE];
    partie.graine = options.graine;
    partie.essais = options.essais;
    partie.depart = depart;
    partie.ouverture = ouverture;
    partie.date = horodatage();
    partie.evenement = options.evenement;
    for (uint8_t c : {uint8_t(JAUNE), uint8_t(ROUGE)}) partie.cadence[c] = options.cadence[c];
    return partie;
}

// The score and the result of a game over: a forfeit's, or the final position's.
void conclure(Partie &partie) {
    Position fin = apresOuverture(partie.depart, partie.ouverture);
    for (const CoupJoue &c : partie.coups) fin = jouerCoup(fin, c.coup.origine, c.coup.destination);
    partie.score = evaluerScore(fin);
    partie.resultat = partie.forfait.couleur != VIDE ? int(adversaire(partie.forfait.couleur))
                                                     : int(plateau::vainqueur(partie.score));
}

struct Arbitrage {
    const ConduitePartie &options;
    Partie &partie;
    Siege **sieges;
    Narrateur &narrateur;
    int interruption;
    double reste[3] = {}; // seconds left on each clock

    // The move's deadline, for sending as for receiving: the limit per move or the time left on
    // the clock, whichever is shorter.
    int delaiMs(uint8_t couleur) const {
        const double t = options.temps[couleur];
        int ms = t > 0 ? int(std::min(std::ceil(t * 1000), double(protocole::PENDULE_MAX_MS))) : -1;
        if (options.cadence[couleur].active())
            ms = ms < 0 ? resteMs(couleur) : std::min(ms, resteMs(couleur));
        return ms;
    }

    // Within the protocol's range: a clock that increments lifted past it is told, and waited
    // for, as its largest value.
    int resteMs(uint8_t couleur) const {
        return int(
            std::clamp(std::ceil(reste[couleur] * 1000), 0.0, double(protocole::PENDULE_MAX_MS)));
    }

    protocole::TempsDuTour pendule(uint8_t couleur) const {
        const Cadence &c = options.cadence[couleur];
        if (!c.active()) return {-1, 0, delaiMs(couleur)};
        const double increment = std::min(c.increment * 1000, double(protocole::PENDULE_MAX_MS));
        return {resteMs(couleur), int32_t(std::lround(increment)), delaiMs(couleur)};
    }

    // A clock that has run out loses, even when the answer came within the rounding of its
    // deadline.
    bool penduleEpuisee(uint8_t couleur) {
        if (!options.cadence[couleur].active() || reste[couleur] >= 0) return false;
        declarerForfait(couleur, {GenreForfait::TEMPS, stocke::PENDULE_EPUISEE});
        return true;
    }

    void declarerForfait(uint8_t couleur, const MotifDeForfait &motif) {
        partie.forfait = Forfait{couleur, motif.genre, motif.detail, {}};
        narrateur.forfait(partie);
    }

    // An exchange that failed: the forfeit it deserves, or the interruption. Always false.
    bool echoue(uint8_t couleur, Echange e, const char *silence) {
        switch (e) {
        case Echange::OK:
            return true;
        case Echange::INTERROMPUE:
            partie.interrompue = true;
            break;
        case Echange::DELAI:
            declarerForfait(couleur, {GenreForfait::TEMPS, silence});
            break;
        case Echange::BLOQUE:
            declarerForfait(couleur, {GenreForfait::BLOQUE, stocke::NE_LIT_PAS});
            break;
        case Echange::TROP_LONGUE:
            declarerForfait(couleur, {GenreForfait::PROTOCOLE, stocke::LONGUEUR_INVALIDE});
            break;
        case Echange::FIN: {
            arreter(*sieges[couleur], 1000);
            declarerForfait(couleur, constaterFin(*sieges[couleur], stocke::CONNEXION_PERDUE));
            break;
        }
        }
        return false;
    }

    bool accueillir(uint8_t couleur) {
        MotifDeForfait motif;
        if (arbitre::accueillir(*sieges[couleur], couleur, options.delaiAccueilMs, interruption,
                                motif)) {
            partie.interrompue = true;
            return false;
        }
        if (motif) declarerForfait(couleur, motif);
        return !motif;
    }

    enum class Reponse { COUP, REFUS, FIN };

    // Asks the player to move for one attempt; on a refusal, raison says why.
    Reponse demander(uint8_t couleur, const Position &position, const ListeCoups &liste, int essai,
                     int32_t &indice, std::string &raison, uint8_t &motif, double &duree) {
        Siege &s = *sieges[couleur];
        fflush(stdout);
        uint8_t d[protocole::TAILLE_TOUR];
        const uint32_t n =
            protocole::coderTour({position, liste, uint8_t(essai), pendule(couleur)}, d);
        const auto debut = std::chrono::steady_clock::now();
        const int delai = delaiMs(couleur);
        Echange e = envoyer(s, protocole::TOUR, d, n, delai, interruption);
        Trame trame;
        if (e == Echange::OK) e = recevoir(s, trame, delai, interruption);
        const double ici =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - debut).count();
        duree += ici;
        partie.temps[couleur] += ici;
        s.tempsUtilise += ici;
        reste[couleur] -= ici;
        const bool parPendule =
            options.cadence[couleur].active() &&
            (options.temps[couleur] <= 0 || reste[couleur] + ici < options.temps[couleur]);
        if (!echoue(couleur, e, parPendule ? stocke::PENDULE_EPUISEE : stocke::PAS_DE_REPONSE) ||
            penduleEpuisee(couleur))
            return Reponse::FIN;
        const char *faute = nullptr;
        if (!protocole::attendre(trame, protocole::COUP, protocole::TAILLE_COUP, &faute)) {
            declarerForfait(couleur,
                            {GenreForfait::PROTOCOLE,
                             std::string(faute) + " (" + protocole::nomType(trame.type) + ")"});
            return Reponse::FIN;
        }
        const protocole::Reponse r = protocole::lireReponse(trame);
        if (r.choisi > 1) {
            declarerForfait(couleur, {GenreForfait::PROTOCOLE, stocke::REPONSE_INVALIDE});
            return Reponse::FIN;
        }
        indice = r.choisi ? r.indice : -1;
        if (!r.choisi) {
            raison = stocke::AUCUN_COUP_CHOISI;
            motif = protocole::AUCUN_COUP;
            return Reponse::REFUS;
        }
        if (r.indice < 0 || r.indice >= liste.nombre) {
            raison = stocke::indiceHorsListe(r.indice, liste.nombre);
            motif = protocole::INDICE_HORS_LISTE;
            return Reponse::REFUS;
        }
        return Reponse::COUP;
    }

    // Tells the player its answer was refused; a player that cannot be told loses.
    bool refuser(uint8_t couleur, const RefusNote &note, uint8_t motif) {
        partie.refus.push_back(note);
        narrateur.refus(partie, note);
        uint8_t d[protocole::TAILLE_REFUS];
        const uint32_t n = protocole::coderRefus(
            {motif, note.indice, uint8_t(note.essai), uint8_t(options.essais)}, d);
        return echoue(
            couleur,
            envoyer(*sieges[couleur], protocole::REFUS, d, n, delaiMs(couleur), interruption), "");
    }

    void jouer() {
        Position position = apresOuverture(partie.depart, partie.ouverture);
        narrateur.debut(partie, position);
        for (uint8_t c : {uint8_t(JAUNE), uint8_t(ROUGE)})
            if (!sieges[c]->accueilli && !accueillir(c)) return;
        std::mt19937_64 hasard(options.graine);
        for (uint8_t c : {uint8_t(JAUNE), uint8_t(ROUGE)}) reste[c] = options.cadence[c].base;
        for (;;) {
            const ListeCoups liste = getCoupsLegaux(position);
            if (liste.nombre == 0) return;
            const uint8_t couleur = position.tour == ROUGE ? ROUGE : JAUNE;
            const int numero = int(partie.coups.size()) + 1;
            int32_t indice = -1;
            bool joue = false;
            double duree = 0;
            for (int essai = 1; essai <= options.essais && !joue; ++essai) {
                std::string raison;
                uint8_t motif = 0;
                switch (demander(couleur, position, liste, essai, indice, raison, motif, duree)) {
                case Reponse::FIN:
                    return;
                case Reponse::COUP:
                    joue = true;
                    break;
                case Reponse::REFUS:
                    if (!refuser(couleur, {numero, couleur, essai, indice, raison}, motif)) return;
                    break;
                }
            }
            if (!joue && !options.hasardSansCoup) {
                declarerForfait(couleur,
                                {GenreForfait::REFUS, stocke::reponsesRefusees(options.essais)});
                return;
            }
            if (!joue) indice = int32_t(hasard() % uint64_t(liste.nombre));
            const CoupJoue c{couleur, indice, liste.coups[indice], !joue, duree};
            reste[couleur] += options.cadence[couleur].increment;
            position = jouerCoup(position, c.coup.origine, c.coup.destination);
            partie.coups.push_back(c);
            narrateur.coup(partie, numero, c, position);
        }
    }

    // Tells both players how the game ended; one that cannot be told is not waited for. A seat
    // the game ended before greeting is told nothing: its host waits for its welcome, and a FIN
    // there is no frame it can expect.
    void annoncerFin() {
        const protocole::Fin fin{uint8_t(partie.resultat),
                                 uint8_t(partie.interrompue               ? protocole::INTERROMPUE
                                         : partie.forfait.couleur != VIDE ? protocole::FORFAIT
                                                                          : protocole::NORMALE),
                                 partie.score};
        uint8_t d[protocole::TAILLE_FIN];
        const uint32_t n = protocole::coderFin(fin, d);
        for (uint8_t c : {uint8_t(JAUNE), uint8_t(ROUGE)})
            if (sieges[c]->enJeu() && sieges[c]->accueilli &&
                envoyer(*sieges[c], protocole::FIN, d, n, 1000, interruption) != Echange::OK)
                arreter(*sieges[c], 0);
    }
};

} // namespace

Partie jouerPartie(Siege *sieges[3], const std::string noms[3], const Position &depart,
                   const std::vector<Coup> &ouverture, const ConduitePartie &options,
                   Narrateur &narrateur, int interruption) {
    Partie partie = nouvelle(noms, depart, ouverture, options);
    for (uint8_t c : {uint8_t(JAUNE), uint8_t(ROUGE)}) nouvellePartie(*sieges[c]);
    Arbitrage a{options, partie, sieges, narrateur, interruption};
    a.jouer();
    conclure(partie);
    for (uint8_t c : {uint8_t(JAUNE), uint8_t(ROUGE)})
        partie.sortieCoupee[c] = sieges[c]->sortieCoupee;
    a.annoncerFin();
    if (partie.interrompue)
        narrateur.interruption(partie);
    else
        narrateur.fin(partie);
    return partie;
}

Partie partieNonJouee(const std::string noms[3], const Position &depart,
                      const std::vector<Coup> &ouverture, const ConduitePartie &options,
                      uint8_t perdant, const MotifDeForfait &motif, Narrateur &narrateur) {
    Partie partie = nouvelle(noms, depart, ouverture, options);
    narrateur.debut(partie, apresOuverture(partie.depart, partie.ouverture));
    partie.forfait = Forfait{perdant, motif.genre, motif.detail, {}};
    narrateur.forfait(partie);
    conclure(partie);
    narrateur.fin(partie);
    return partie;
}

bool sainApres(const Partie &partie, uint8_t couleur, const Siege &siege) {
    if (!siege.enJeu() || siege.termine || partie.interrompue) return false;
    return partie.forfait.couleur != couleur || partie.forfait.genre == GenreForfait::REFUS;
}

} // namespace arbitre
