/*
 * Turns openings from text into positions and moves, back into text, and draws new ones from a
 * seed. Reading goes down from a file to its lines, their words, then moves or cells; an error
 * found at the bottom travels back up and gains its move number or its file and line on the way.
 * Moves are judged one by one in the position they are played from. Writing gives one canonical
 * line per opening, and the digest of a suite is taken over those lines, so a change to the
 * written form also changes the digests.
 */
#include "partie/ouvertures.h"

#include "commun/fichiers.h"

#include "commun/lecture.h"
#include "commun/texte.h"
#include "langue.h"
#include "partie/regles.h"
#include "plateau.h"
#include "sieges/mot_couleur.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace arbitre {

namespace {

// The two words are part of the file format and do not go through the translation, so a suite
// reads the same whatever the user's language.
constexpr const char *MOT_DEPART = "départ";
constexpr const char *MOT_POSITION = "position";
// An opening's line is a few hundred bytes at most (47 moves); anything much longer is not one.
constexpr size_t LIGNE_SUITE_MAX = 4096;

// Written out rather than left to isspace, whose answer depends on the locale and which is
// undefined for a negative char. A NUL is not a space here: it stays in its word and gets that
// word refused.
bool estEspace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// Splits on runs of spaces: "  12-13  40-39\r" gives the two words "12-13" and "40-39", so a file
// with CRLF line ends reads like any other.
std::vector<std::string> mots(const std::string &ligne) {
    std::vector<std::string> r;
    size_t p = 0;
    while (p < ligne.size()) {
        while (p < ligne.size() && estEspace(ligne[p])) ++p;
        const size_t debut = p;
        while (p < ligne.size() && !estEspace(ligne[p])) ++p;
        // Spaces at the end of the line leave p where debut is; the test keeps an empty word out
        // of the list.
        if (p > debut) r.push_back(ligne.substr(debut, p - debut));
    }
    return r;
}

// A word of the file as a message quotes it (the message has the quotes).
std::string cite(const std::string &mot) {
    // The word is shortened before it is escaped, so the cut cannot fall inside an escape.
    return affichable(extrait(mot, 40));
}

Erreur pasUnCoup(const std::string &mot) {
    return echec(
        langue::formater(_("'%s' is not a move (expected origin-destination, for example 12-13)"),
                         cite(mot).c_str()));
}

// The form of a move in canonical lines, in digests and in cleOuverture's keys, and the one
// lireCoup reads back.
std::string enTexte(const Coup &c) {
    return std::to_string(c.origine) + "-" + std::to_string(c.destination);
}

// A cell number written in digits: 0 to 47.
Erreur lireCase(const std::string &chiffres, const std::string &mot, uint8_t &cellule) {
    // At most three digits and nothing else, so stoi below can neither throw nor overflow. "300"
    // passes and gets the more precise message about the board; "1000", "+5" and an empty text are
    // simply not moves.
    if (chiffres.empty() || chiffres.size() > 3 ||
        chiffres.find_first_not_of("0123456789") != std::string::npos)
        return pasUnCoup(mot);
    const int n = std::stoi(chiffres);
    if (n >= NB_COLONNES)
        return echec(langue::formater(_("cell %s off the board (cells go from 0 to %d)"),
                                      chiffres.c_str(), NB_COLONNES - 1));
    cellule = uint8_t(n);
    return {};
}

Erreur lireCoup(const std::string &mot, Coup &coup) {
    // Cut at the first dash: "12-13-14" leaves "13-14" as its destination, which lireCase refuses
    // because of the dash.
    const size_t tiret = mot.find('-');
    if (tiret == std::string::npos) return pasUnCoup(mot);
    if (Erreur e = lireCase(mot.substr(0, tiret), mot, coup.origine)) return e;
    return lireCase(mot.substr(tiret + 1), mot, coup.destination);
}

// The number of cells of each row of the board, from the board itself.
std::vector<int> casesParRangee() {
    // Counted from plateau::CASES, so that the reader and the board cannot disagree on the length
    // of a row.
    std::vector<int> n(plateau::COTE, 0);
    for (const plateau::Case &c : plateau::CASES) ++n[size_t(c.ligne)];
    return n;
}

// Cells, heights and colours as written; then what verifierPosition asks of them.
Erreur lirePosition(const std::string &rangees, const std::string &trait, Position &p) {
    // p is filled as the text is read: after an error it holds the part read so far and is not to
    // be used.
    p = Position{};
    if (trait == "jaune")
        p.tour = JAUNE;
    else if (trait == "rouge")
        p.tour = ROUGE;
    else
        return echec(
            langue::formater(_("side to move '%s': jaune or rouge expected"), cite(trait).c_str()));
    const std::vector<int> attendues = casesParRangee();
    size_t rangee = 0, i = 0;
    int cellule = 0, dansRangee = 0;
    auto finDeRangee = [&]() -> Erreur {
        // Only a row too short is caught here; a row too long has already been refused at its
        // first extra cell.
        if (dansRangee != attendues[rangee])
            return echec(langue::formater(_("row %zu: %d cells instead of %d"), rangee + 1,
                                          dansRangee, attendues[rangee]));
        return {};
    };
    while (i < rangees.size()) {
        const char c = rangees[i];
        if (c == '/') {
            // The finished row is checked before rangee moves on, and the count of rows before the
            // new index is used, so attendues is not read past its end. A '/' after the last row
            // is refused as one row too many.
            if (Erreur e = finDeRangee()) return e;
            if (++rangee == attendues.size())
                return echec(langue::formater(_("more than %zu rows"), attendues.size()));
            dansRangee = 0;
            ++i;
            continue;
        }
        // Tested before the cell is read: with no row longer than the board's, cellule stays
        // within the cells of the board.
        if (dansRangee == attendues[rangee])
            return echec(
                langue::formater(_("row %zu: more than %d cells"), rangee + 1, attendues[rangee]));
        Colonne col{};
        if (c == '.') {
            ++i;
        } else if ((c == 'J' || c == 'R') && i + 1 < rangees.size() && rangees[i + 1] >= '1' &&
                   rangees[i + 1] <= '0' + HAUTEUR_MAX) {
            // "R3" becomes a stack of height 3 with red on top, and i moves past both characters.
            // A '.' leaves the column empty and moves past one.
            col = Colonne{uint8_t(rangees[i + 1] - '0'), uint8_t(c == 'J' ? JAUNE : ROUGE)};
            i += 2;
        } else {
            return echec(langue::formater(_("cell %d: invalid '%s' (expected '.' for an empty "
                                            "cell, or J or R followed by a height from 1 to 5)"),
                                          cellule, cite(rangees.substr(i, 2)).c_str()));
        }
        p.colonnes[cellule++] = col;
        ++dansRangee;
    }
    // The last row has no '/' after it to close it, so it is checked here.
    if (Erreur e = finDeRangee()) return e;
    if (rangee + 1 != attendues.size())
        return echec(langue::formater(_("%zu rows instead of %zu"), rangee + 1, attendues.size()));
    return verifierPosition(p);
}

// Where a whole file is refused: the file and the line.
Erreur aLaLigne(const std::string &fichier, long numero, const std::string &raison) {
    // Only the file's name is escaped here: the words of the file quoted in raison went through
    // cite when the message was made.
    return echec(langue::formater(_("%s, line %ld: %s"), affichable(fichier).c_str(), numero,
                                  raison.c_str()));
}

} // namespace

// The tests build on one another: the colours are checked before they serve as indexes, and the
// number of pieces before the shares of each colour and the turn are worked out from it.
Erreur verifierPosition(const Position &p) {
    if (p.tour != JAUNE && p.tour != ROUGE) return echec(_("unknown side to move"));
    // Height 0 and the top VIDE go together: an empty cell with a colour is refused, and so is a
    // stack without one.
    for (const Colonne &c : p.colonnes)
        if (c.hauteur > HAUTEUR_MAX || c.sommet > ROUGE || (c.hauteur == 0) != (c.sommet == VIDE))
            return echec(_("invalid cell"));
    int pieces = 0, piles = 0, sommets[3] = {}, dessous[3] = {};
    for (const Colonne &c : p.colonnes) {
        if (c.hauteur == 0) continue;
        pieces += c.hauteur;
        ++piles;
        ++sommets[c.sommet];
        dessous[c.sommet] += c.hauteur - 1; // pieces of either colour under the top one
    }
    if (pieces != NB_COLONNES)
        return echec(langue::formater(_("%d pieces instead of %d"), pieces, int(NB_COLONNES)));
    // Each colour has 24 pieces: at least one on top of each of its stacks, at most all the
    // pieces of its stacks and those under the other colour's tops.
    for (uint8_t c : {uint8_t(JAUNE), uint8_t(ROUGE)}) {
        const uint8_t autre = c == JAUNE ? ROUGE : JAUNE;
        // Only tops are known, so each colour gets a range that must contain 24. After one move,
        // yellow onto red, yellow has 24 tops and red 23, with one piece hidden: yellow's range is
        // 24 to 25, red's 23 to 24, both good. With 25 yellow tops the minimum is already too
        // high.
        const int min = sommets[c], max = sommets[c] + dessous[c] + dessous[autre];
        if (min > NB_COLONNES / 2 || max < NB_COLONNES / 2)
            return echec(langue::formater(
                _("impossible pieces: %s cannot have its %d pieces in these stacks"), motCouleur(c),
                int(NB_COLONNES / 2)));
    }
    // The game starts with 48 stacks and loses one per move: 47 stacks mean one move played, so
    // red is to move; 46 mean two, so yellow.
    const int joues = NB_COLONNES - piles;
    const uint8_t tour = joues % 2 == 0 ? JAUNE : ROUGE;
    if (p.tour != tour)
        return echec(langue::formater(
            _("inconsistent side to move: %d stacks, so %d moves played and %s to move"), piles,
            joues, motCouleur(tour)));
    return {};
}

Erreur lireOuverture(const std::string &ligne, Ouverture &o) {
    // Reset first, so nothing of an earlier opening remains. After an error, o may hold the moves
    // accepted before the bad one.
    o = Ouverture{plateau::POSITION_DEPART, {}};
    const std::vector<std::string> m = mots(ligne);
    if (m.empty()) return echec(_("empty line"));
    if (m[0] == MOT_POSITION) {
        if (m.size() != 3)
            return echec(_("position expected as: position ROWS SIDE (the 9 rows separated by "
                           "'/', then jaune or rouge)"));
        if (Erreur e = lirePosition(m[1], m[2], o.depart))
            return echec(langue::formater(_("position: %s"), e.raison.c_str()));
        // A valid position may still have no move left, and the players would have nothing to play
        // from it.
        if (getCoupsLegaux(o.depart).nombre == 0)
            return echec(_("finished position: no move is possible in it"));
        return {};
    }
    // The word counts only when it stands alone: in "départ 12-13" it goes to the loop below and
    // is refused as not being a move.
    if (m.size() == 1 && m[0] == MOT_DEPART) return {};
    Position p = o.depart;
    for (size_t k = 0; k < m.size(); ++k) {
        Coup c{};
        if (Erreur e = lireCoup(m[k], c))
            return echec(langue::formater(_("move %zu: %s"), k + 1, e.raison.c_str()));
        // Asked before estLegal, which would also say no here, but with a message that blames the
        // move rather than the end of the game.
        if (getCoupsLegaux(p).nombre == 0)
            return echec(langue::formater(_("move %zu (%s): the game is already over"), k + 1,
                                          enTexte(c).c_str()));
        if (!estLegal(p, c))
            return echec(langue::formater(_("move %zu (%s) illegal for %s, to move"), k + 1,
                                          enTexte(c).c_str(), motCouleur(p.tour)));
        o.coups.push_back(c);
        // The next move is judged in the position this one leads to, with the other side to move.
        p = jouerCoup(p, c.origine, c.destination);
    }
    if (getCoupsLegaux(p).nombre == 0)
        return echec(_("after these moves the game is over: nothing is left to play"));
    return {};
}

Erreur lireSuite(const std::string &fichier, Suite &suite) {
    suite = Suite{fichier, {}, 0};
    int fd = -1;
    if (Erreur e = ouvrirFichierOrdinaire(fichier, fd)) return e;
    Erreur erreur;
    // A NUL stays in its line, where it is refused, and a line too long is never held whole.
    const Erreur lecture = parcourirLignes(fd, fichier, LIGNE_SUITE_MAX, [&](const Ligne &l) {
        if (l.tropLongue) {
            erreur = aLaLigne(fichier, l.numero,
                              langue::formater(_("line longer than %zu bytes"), LIGNE_SUITE_MAX));
            return false;
        }
        const std::string ligne(l.texte);
        size_t debut = 0;
        while (debut < ligne.size() && estEspace(ligne[debut])) ++debut;
        // A '#' starts a comment only as the first character after the spaces. In "12-13 # note"
        // it is a word like the others and gets the line refused.
        if (debut == ligne.size() || ligne[debut] == '#') return true;
        Ouverture o;
        if (Erreur e = lireOuverture(ligne, o)) {
            erreur = aLaLigne(fichier, l.numero, e.raison);
            return false;
        }
        // Openings stay in file order and a repeated one is kept: unlike genererSuite, nothing
        // here looks for duplicates.
        suite.ouvertures.push_back(std::move(o));
        return true;
    });
    close(fd);
    // What was wrong in a line comes first; the error of the reading itself is reported when the
    // lines had none.
    if (!erreur) erreur = lecture;
    if (erreur) return erreur;
    if (suite.ouvertures.empty())
        return echec(langue::formater(_("%s: no opening (one per line; empty lines and those "
                                        "starting with # are ignored)"),
                                      affichable(fichier).c_str()));
    suite.empreinte = empreinteDe(suite.ouvertures);
    return {};
}

// The inverse of lirePosition. A '/' goes in where the row changes from one cell to the next,
// which relies on plateau::CASES listing the cells row by row, in the order of colonnes.
std::string positionEnTexte(const Position &p) {
    std::string t;
    for (int i = 0; i < NB_COLONNES; ++i) {
        if (i > 0 && plateau::CASES[size_t(i)].ligne != plateau::CASES[size_t(i - 1)].ligne)
            t += '/';
        const Colonne &c = p.colonnes[i];
        if (c.hauteur == 0)
            t += '.';
        else
            t += std::string(c.sommet == ROUGE ? "R" : "J") + char('0' + c.hauteur);
    }
    return t + (p.tour == ROUGE ? " rouge" : " jaune");
}

// lireOuverture fills either a given position or moves, not both; the line reads back on that
// condition, since a position line has exactly three words.
std::string ouvertureEnTexte(const Ouverture &o) {
    std::string t;
    if (memcmp(&o.depart, &plateau::POSITION_DEPART, sizeof o.depart) != 0)
        t = std::string(MOT_POSITION) + " " + positionEnTexte(o.depart);
    for (const Coup &c : o.coups) t += (t.empty() ? "" : " ") + enTexte(c);
    return t.empty() ? MOT_DEPART : t;
}

// The bytes are taken unsigned, or those of accented letters would spread their sign over the high
// bits. h lets a hash go on: hashing "a", then "b" from that result, equals hashing "ab".
uint64_t fnv1a(const std::string &octets, uint64_t h) {
    for (unsigned char c : octets) h = (h ^ c) * 0x100000001b3u;
    return h;
}

std::string enHexadecimal(uint64_t n) {
    char t[17];
    snprintf(t, sizeof t, "%016llx", static_cast<unsigned long long>(n));
    return t;
}

// Equals one hash over all the lines joined, newlines included, so the order of the openings
// counts.
uint64_t empreinteDe(const std::vector<Ouverture> &ouvertures) {
    uint64_t h = fnv1a("");
    for (const Ouverture &o : ouvertures) h = fnv1a(ouvertureEnTexte(o) + "\n", h);
    return h;
}

std::string cleOuverture(const Position &depart, const std::vector<Coup> &coups) {
    std::string k(reinterpret_cast<const char *>(&depart), sizeof depart);
    // The space keeps moves apart: without it, 1-2 then 13-4 and 1-21 then 3-4 would both read
    // "1-213-4".
    for (const Coup &c : coups) k += enTexte(c) + ' ';
    return k;
}

std::vector<Coup> tirerOuverture(uint64_t graine, int numero, int plis) {
    // Seed 2 and opening 5 start the generator at 2000011; beyond 64 bits the product wraps, which
    // is defined for unsigned numbers.
    std::mt19937_64 hasard(graine * 1000003u + uint64_t(numero));
    std::vector<Coup> coups;
    Position p = plateau::POSITION_DEPART;
    for (int i = 0; i < plis; ++i) {
        const ListeCoups l = getCoupsLegaux(p);
        // Leaves before the modulo by zero below. The list is then shorter than plis, and
        // genererSuite rejects it by its length.
        if (l.nombre == 0) break;
        // A plain modulo over the generator's output rather than a standard distribution, whose
        // results may differ between libraries. The draw also depends on the order in which
        // getCoupsLegaux lists the moves.
        const Coup c = l.coups[hasard() % uint64_t(l.nombre)];
        coups.push_back(c);
        p = jouerCoup(p, c.origine, c.destination);
    }
    return coups;
}

Erreur genererSuite(int n, int plis, uint64_t graine, std::vector<Ouverture> &ouvertures) {
    ouvertures.clear();
    std::set<std::string> atteintes; // the positions reached, as bytes
    // Draw k is the tournament's opening k for this seed: the first openings of a suite are
    // those that `--plis` would draw, duplicates and finished games left out.
    const long essais = 10L * n + 1000;
    // Declared outside the loop because the error message gives the number of draws made. For 20
    // openings the limit is 1200 draws.
    long k = 0;
    for (; k < essais && int(ouvertures.size()) < n; ++k) {
        Ouverture o{plateau::POSITION_DEPART, tirerOuverture(graine, int(k), plis)};
        const Position p = apresOuverture(o.depart, o.coups);
        if (int(o.coups.size()) != plis || getCoupsLegaux(p).nombre == 0) continue;
        // The insertion succeeds only for a new position, so two orders of moves that lead to the
        // same board count as one opening.
        if (atteintes.insert(std::string(reinterpret_cast<const char *>(&p), sizeof p)).second)
            ouvertures.push_back(std::move(o));
    }
    if (int(ouvertures.size()) < n)
        return echec(langue::formater(
            _("only %zu distinct openings of %d moves found in %ld draws, of %d asked for"),
            ouvertures.size(), plis, k, n));
    return {};
}

// The header must hold on one line: only its beginning gets the "# " that makes it a comment.
std::string suiteEnTexte(const std::vector<Ouverture> &ouvertures, const std::string &entete) {
    std::string t = "# " + entete + "\n";
    for (const Ouverture &o : ouvertures) t += ouvertureEnTexte(o) + "\n";
    return t;
}

Erreur ecrireSuite(int n, int plis, uint64_t graine, const std::string &sortie) {
    std::vector<Ouverture> ouvertures;
    if (Erreur e = genererSuite(n, plis, graine, ouvertures)) return e;
    // The header records the command that makes the suite again, and it is not translated, so the
    // same arguments give the same text in any language.
    const std::string texte = suiteEnTexte(
        ouvertures, std::to_string(n) + " ouvertures de " + std::to_string(plis) +
                        " coups tirés au hasard, graine " + std::to_string(graine) +
                        " (arbitre ouvertures " + std::to_string(n) + " " + std::to_string(plis) +
                        " --graine " + std::to_string(graine) + ")");
    if (sortie.empty()) {
        // The flush is part of the test: fwrite may only have filled the buffer, and a full disk
        // then shows when it is emptied.
        if (fwrite(texte.data(), 1, texte.size(), stdout) != texte.size() || fflush(stdout) != 0)
            return echec(langue::formater(_("standard output: %s"), strerror(errno)));
        return {};
    }
    // Only a regular file is put in the place of: a device or a FIFO given by mistake stays.
    if (autreQueFichierOrdinaire(sortie)) return echec(pasUnFichierOrdinaire(sortie));
    // An earlier suite is never left half overwritten.
    return remplacerFichier(sortie, texte);
}

} // namespace arbitre
