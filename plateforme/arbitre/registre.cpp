/*
 * Reads and appends the lines of a record file, where each line is one JSON record: a tournament's
 * settings, at the head, or a game. Reading cuts the file into lines, has lireLigne decode each
 * one and replays each game with verifierPartie before keeping it; the first fault ends the
 * reading with its line number. Writing goes through an Ecriture: ouvrirEcriture takes an
 * exclusive lock, ecrireLigne appends one line or takes it back, fermerEcriture lets the lock go.
 * An Erreur that tests false means success throughout.
 */
#include "registre.h"

#include "enregistrement.h"
#include "evaluation.h"
#include "plateau.h"
#include "texte.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace arbitre {

namespace {

// Only the origin and the destination are compared; in a position without legal moves, every move
// is illegal.
bool estLegal(const Position &position, const Coup &c) {
    const ListeCoups l = getCoupsLegaux(position);
    for (int k = 0; k < l.nombre; ++k)
        if (l.coups[k].origine == c.origine && l.coups[k].destination == c.destination) return true;
    return false;
}

std::string mot(bool b) {
    return b ? "oui" : "non";
}

// Renders a setting for difference, chosen by its type at compile time: a text between quotes, a
// list joined by spaces inside one pair of quotes, a double in its short form (2.50 gives 2.5),
// anything else through to_string. A bool would come out as 1 or 0, so hasardSansCoup goes through
// mot instead.
template <class T> std::string texte(const T &v) {
    if constexpr (std::is_same_v<T, std::string>)
        return v.empty() ? "aucun" : "« " + affichable(v) + " »";
    else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
        std::string r;
        for (const std::string &s : v) r += (r.empty() ? "" : " ") + affichable(s);
        return "« " + r + " »";
    } else if constexpr (std::is_same_v<T, double>) {
        char t[32];
        snprintf(t, sizeof t, "%g", v);
        return t;
    } else
        return std::to_string(v);
}

} // namespace

// Returns an empty string when the settings agree; otherwise each disagreement is appended to d,
// with a comma before all but the first. With 10 games here and 20 in the file, d gains "parties :
// 10 ici, 20 dans le fichier".
std::string difference(const Reglages &ici, const Reglages &fichier, bool avecTranche) {
    std::string d;
    auto comparer = [&](const char *nom, const auto &a, const auto &b) {
        if (a == b) return;
        d += (d.empty() ? "" : ", ") + std::string(nom) + " : " + texte(a) + " ici, " + texte(b) +
             " dans le fichier";
    };
    comparer("joueurs", ici.joueurs, fichier.joueurs);
    // Each player's configuration, for the players on both sides (the others are told above): one
    // without a configuration is a program under its own name.
    auto configuration = [](const Reglages &r, const std::string &nom) {
        for (const Joueur &j : r.configurations)
            if (j.nom == nom) return j;
        Joueur simple;
        simple.nom = simple.programme = nom;
        return simple;
    };
    // A name enters from either side's configurations, so a player configured on one side only is
    // compared with the plain program of that name. The first search keeps a name configured on
    // both sides from being reported twice.
    std::vector<std::string> noms;
    for (const Reglages *r : {&ici, &fichier})
        for (const Joueur &j : r->configurations)
            if (std::find(noms.begin(), noms.end(), j.nom) == noms.end() &&
                std::find(ici.joueurs.begin(), ici.joueurs.end(), j.nom) != ici.joueurs.end() &&
                std::find(fichier.joueurs.begin(), fichier.joueurs.end(), j.nom) !=
                    fichier.joueurs.end())
                noms.push_back(j.nom);
    for (const std::string &nom : noms) {
        const std::string e =
            differenceJoueur(configuration(ici, nom), configuration(fichier, nom));
        if (!e.empty())
            d += (d.empty() ? "" : ", ") + ("joueur « " + affichable(nom) + " » : ") + e;
    }
    comparer("gauntlet", ici.gauntlet, fichier.gauntlet);
    comparer("parties", ici.parties, fichier.parties);
    comparer("plis", ici.plis, fichier.plis);
    comparer("graine", ici.graine, fichier.graine);
    comparer("temps", ici.temps, fichier.temps);
    if (ici.hasardSansCoup != fichier.hasardSansCoup)
        d += std::string(d.empty() ? "" : ", ") + "sans-coup hasard : " + mot(ici.hasardSansCoup) +
             " ici, " + mot(fichier.hasardSansCoup) + " dans le fichier";
    comparer("memoire", ici.memoireMio, fichier.memoireMio);
    comparer("sprt", ici.sprt, fichier.sprt);
    comparer("evenement", ici.evenement, fichier.evenement);
    comparer("cadence", ici.cadence, fichier.cadence);
    // The fingerprint identifies the suite, not its file name: the same suite under another path
    // is no difference. An empty fingerprint means openings drawn at random.
    if (ici.empreinte != fichier.empreinte || ici.melanger != fichier.melanger) {
        const auto suite = [](const Reglages &r) {
            if (r.empreinte.empty()) return std::string("tirées au hasard");
            return "« " + affichable(r.ouvertures) + " » (" + r.empreinte +
                   (r.melanger ? ", mélangée)" : ")");
        };
        d += (d.empty() ? "" : ", ") + std::string("ouvertures : ") + suite(ici) + " ici, " +
             suite(fichier) + " dans le fichier";
    }
    // With avecTranche false, settings that differ only by their slice, 1/4 and 2/4 say, count as
    // the same.
    if (avecTranche && (ici.tranche != fichier.tranche || ici.tranches != fichier.tranches))
        d += std::string(d.empty() ? "" : ", ") + "tranche : " + std::to_string(ici.tranche) + "/" +
             std::to_string(ici.tranches) + " ici, " + std::to_string(fichier.tranche) + "/" +
             std::to_string(fichier.tranches) + " dans le fichier";
    return d;
}

// Replays the game from p.depart and checks in turn the opening, the moves, the analysis, the
// score and the result; the first contradiction is returned. The order matters: jouerCoup is
// called only on a move just found legal, and the last checks need the final position.
Erreur verifierPartie(const Partie &p) {
    Position position = p.depart;
    for (const Coup &c : p.ouverture) {
        if (!estLegal(position, c))
            return echec("coup d'ouverture " + std::to_string(c.origine) + " -> " +
                         std::to_string(c.destination) + " illégal");
        position = jouerCoup(position, c.origine, c.destination);
    }
    // Starts with the position after the opening and gains one per move when there is an analysis:
    // 3 moves give 4 positions.
    std::vector<Position> positions{position}; // for the analysis, when the game has one
    for (size_t k = 0; k < p.coups.size(); ++k) {
        const CoupJoue &c = p.coups[k];
        // A move that is legal on the board is still refused when it is recorded for the colour
        // whose turn it is not.
        if (!estLegal(position, c.coup) || position.tour != c.couleur)
            return echec("coup " + std::to_string(k + 1) + " (" + std::to_string(c.coup.origine) +
                         " -> " + std::to_string(c.coup.destination) + ") illégal");
        const ListeCoups l = getCoupsLegaux(position);
        if (l.coups[c.indice].origine != c.coup.origine ||
            l.coups[c.indice].destination != c.coup.destination)
            return echec("coup " + std::to_string(k + 1) + " : l'indice " +
                         std::to_string(c.indice) + " n'est pas ce coup");
        position = jouerCoup(position, c.coup.origine, c.coup.destination);
        if (!p.analyse.empty()) positions.push_back(position);
    }
    if (!p.analyse.empty())
        if (Erreur e = verifierAnalyse(p.analyse, positions)) return e;
    // The score is computed again from the final position and compared with the recorded one as
    // raw bytes, so a field added to Score is covered without a change here, but padding bytes
    // would be compared too.
    const Score s = evaluerScore(position);
    if (memcmp(&s, &p.score, sizeof s) != 0)
        return echec("le score ne correspond pas à la position finale");
    // A forfeit gives the game to the other colour whatever the score: if JAUNE forfeits, the
    // result must be ROUGE. Without one, the game must have run until no legal move was left, and
    // the score decides.
    if (p.forfait.couleur != VIDE) {
        if (p.resultat != (p.forfait.couleur == JAUNE ? ROUGE : JAUNE))
            return echec("le résultat contredit le forfait");
    } else {
        if (getCoupsLegaux(position).nombre != 0) return echec("partie inachevée sans forfait");
        if (p.resultat != plateau::vainqueur(s))
            return echec("le résultat contredit la position finale");
    }
    return {};
}

// Games are added to registre as they are read, so after an error it may hold those before the
// faulty line: use it only on success. Pass an empty one, since games already in it would make a
// settings line be refused.
Erreur lireRegistre(const std::string &fichier, Registre &registre) {
    FILE *f = fopen(fichier.c_str(), "re");
    if (f == nullptr) return echec(fichier + " : " + strerror(errno));
    // On Linux, fopen opens a directory for reading without complaint and only the read fails;
    // this test reports it at once.
    struct stat s;
    if (fstat(fileno(f), &s) == 0 && S_ISDIR(s.st_mode)) {
        fclose(f);
        return echec(fichier + " : " + strerror(EISDIR));
    }
    Erreur erreur;
    long numero = 0;
    std::string ligne;
    auto ou = [&] { return fichier + ", ligne " + std::to_string(numero); };
    // Lines are read a piece at a time, and one longer than LIGNE_MAX is refused before it is
    // all in memory.
    auto traiter = [&] {
        // Blank lines are counted before they are skipped, so that the number in a message matches
        // the file.
        ++numero;
        if (ligne.empty()) return;
        Partie p;
        Reglages r;
        bool estReglages = false;
        if (Erreur e = lireLigne(ligne, p, r, estReglages)) {
            erreur = echec(ou() + " : enregistrement invalide : " + e.raison);
        } else if (estReglages) {
            // Settings are accepted once and before the first game; only blank lines may precede
            // them.
            if (registre.aReglages || !registre.parties.empty())
                erreur = echec(ou() + " : réglages de tournoi ailleurs qu'en tête du fichier");
            registre.aReglages = true;
            registre.reglages = r;
        } else if (Erreur e = verifierPartie(p)) {
            erreur = echec(ou() + " : partie incohérente : " + e.raison);
        } else {
            registre.parties.push_back(std::move(p));
        }
        ligne.clear();
    };
    // Running out of memory becomes an ordinary error here, so that the function still reaches
    // fclose.
    try {
        char morceau[65536];
        bool tropLongue = false;
        // fgets returns at most 65535 bytes at a time: a line of 100000 bytes comes as 65535, then
        // 34465 and its newline. The loop gathers pieces until the newline or the end of the file.
        while (!erreur && fgets(morceau, sizeof morceau, f)) {
            const size_t n = strlen(morceau);
            const bool finDeLigne = n > 0 && morceau[n - 1] == '\n';
            // finDeLigne counts as 1 in the subtraction, which leaves the newline out. Once a line
            // is too long, nothing more of it is appended.
            if (!tropLongue) ligne.append(morceau, n - finDeLigne);
            if (ligne.size() > LIGNE_MAX) {
                tropLongue = true;
                ligne.clear();
            }
            if (!finDeLigne && !feof(f)) continue;
            if (tropLongue) {
                // traiter, which counts the lines, is not called for this one, so it is counted
                // here.
                ++numero;
                erreur =
                    echec(ou() + " : ligne de plus de " + std::to_string(LIGNE_MAX) + " octets");
                break;
            }
            traiter();
        }
        // A last line without a newline that exactly fills a piece leaves the loop before feof is
        // set, and is handled here.
        if (!erreur && !ligne.empty()) traiter();
    } catch (const std::bad_alloc &) {
        erreur = echec(fichier + " : mémoire épuisée à la lecture");
    }
    if (!erreur && ferror(f)) erreur = echec(fichier + " : " + strerror(errno));
    fclose(f);
    return erreur;
}

// The games are appended to what parties already holds, and only once the whole file has been read
// without error. The settings, if any, are dropped.
Erreur lireParties(const std::string &fichier, std::vector<Partie> &parties) {
    Registre r;
    if (Erreur e = lireRegistre(fichier, r)) return e;
    parties.insert(parties.end(), r.parties.begin(), r.parties.end());
    return {};
}

// Creates the file if it is missing. The lock is asked for without waiting, so a second writer is
// refused at once. O_CLOEXEC keeps the descriptor, and the lock that goes with it, from passing to
// a program started by exec.
Erreur ouvrirEcriture(const std::string &fichier, Ecriture &e) {
    e.fichier = fichier;
    e.fd = open(fichier.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (e.fd < 0) return echec(fichier + " : " + strerror(errno));
    if (flock(e.fd, LOCK_EX | LOCK_NB) != 0) {
        // errno is saved first because the close in fermerEcriture may change it.
        const int n = errno;
        fermerEcriture(e);
        return echec(n == EWOULDBLOCK ? fichier + " est déjà utilisé par un autre arbitre"
                                      : fichier + " : " + strerror(n));
    }
    return {};
}

// Appends the line and its newline, and on failure cuts the file back to the size noted at the
// start. That size stays right only while nobody else appends, hence the lock from ouvrirEcriture.
// ligne must hold no newline, or it would read back as two records.
Erreur ecrireLigne(Ecriture &e, const std::string &ligne) {
    struct stat avant;
    if (fstat(e.fd, &avant) != 0) return echec(e.fichier + " : " + strerror(errno));
    const std::string texte = ligne + "\n";
    size_t ecrit = 0;
    int erreur = 0;
    while (ecrit < texte.size()) {
        // write may take only part of the text, so the loop resumes after what was written. An
        // interrupted call is tried again; a write of 0 bytes sets no errno and is reported as a
        // full disk.
        const ssize_t n = write(e.fd, texte.data() + ecrit, texte.size() - ecrit);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            erreur = n < 0 ? errno : ENOSPC;
            break;
        }
        ecrit += size_t(n);
    }
    if (ecrit == texte.size()) return {};
    // What was written of the line goes: the file keeps whole records only.
    const bool defait = ftruncate(e.fd, avant.st_size) == 0;
    return echec(e.fichier + " : " + strerror(erreur) +
                 (defait ? " ; l'enregistrement incomplet a été retiré"
                         : " ; l'enregistrement incomplet n'a pas pu être retiré"));
}

// Closing the descriptor also releases the lock. fd goes back to -1, so a second call does
// nothing.
void fermerEcriture(Ecriture &e) {
    if (e.fd >= 0) close(e.fd);
    e.fd = -1;
}

// Holds the lock for this one line only, and releases it whether or not the write succeeded.
Erreur ajouterLigne(const std::string &fichier, const std::string &ligne) {
    Ecriture e;
    if (Erreur r = ouvrirEcriture(fichier, e)) return r;
    Erreur r = ecrireLigne(e, ligne);
    fermerEcriture(e);
    return r;
}

} // namespace arbitre
