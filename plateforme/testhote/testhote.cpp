/*
 * Plays the host's part in a test program: it holds the neighbour table and answers the calls a
 * player makes during its turn. Tests set the clock, arguments and table through the testhote
 * functions, and the code under test reads them back through lirePendule, argumentJoueur and
 * topologie. All of this is process-wide state without locks, and it stays as set until a test
 * changes it. Output capture works in pairs: a descriptor redirected by commencerCapture stays so
 * until finirCapture gets the same record.
 */
#include "testhote.h"

#include "plateau.h"

#include <cstdlib>
#include <unistd.h>

Voisins topologie[NB_COLONNES] = {};

namespace {
std::vector<int32_t> &journal() {
    // Built on first use, so a call made while another file's globals are being initialised still
    // finds a live vector.
    static std::vector<int32_t> j;
    return j;
}

struct Initialisation {
    Initialisation() { testhote::plateauStandard(); }
} initialisation;
} // namespace

void ecrireIndexCoup(int32_t index) {
    journal().push_back(index);
}

namespace {
Pendule &penduleDonnee() {
    static Pendule p{-1, 0, -1};
    return p;
}
std::vector<std::string> &argumentsDonnes() {
    static std::vector<std::string> a;
    return a;
}
} // namespace

Pendule lirePendule(void) {
    return penduleDonnee();
}

const char *argumentJoueur(int32_t i) {
    const std::vector<std::string> &a = argumentsDonnes();
    // The pointer leads into the stored string, so it is good only until definirArguments replaces
    // the list.
    return i >= 0 && size_t(i) < a.size() ? a[size_t(i)].c_str() : nullptr;
}

namespace {
// A test that builds a record outside its bounds is wrong: say so rather than write past it.
void exiger(bool condition, const char *quoi) {
    if (condition) return;
    fprintf(stderr, "testhote : %s\n", quoi);
    abort();
}
} // namespace

namespace testhote {

std::vector<int32_t> appels() {
    return journal();
}
void oublierAppels() {
    journal().clear();
}

void definirPendule(Pendule pendule) {
    penduleDonnee() = pendule;
}
void definirArguments(const std::vector<std::string> &arguments) {
    argumentsDonnes() = arguments;
}

void plateauStandard() {
    for (int i = 0; i < NB_COLONNES; ++i) topologie[i] = plateau::TOPOLOGIE[size_t(i)];
}

void viderTopologie() {
    for (Voisins &v : topologie) v = Voisins{};
}

void ajouterVoisin(uint8_t c, uint8_t v) {
    exiger(c < NB_COLONNES, "case hors du plateau dans la table de voisins");
    Voisins &t = topologie[c];
    // A ninth neighbour is dropped without a word, while a bad c aborts. v must be a cell number
    // too, since getCoupsLegaux indexes the position with it.
    if (t.nombre < MAX_VOISINS) t.cases[t.nombre++] = v;
}

void lier(uint8_t a, uint8_t b) {
    ajouterVoisin(a, b);
    ajouterVoisin(b, a);
}

void definirVoisins(uint8_t c, std::initializer_list<uint8_t> voisins) {
    exiger(c < NB_COLONNES, "case hors du plateau dans la table de voisins");
    topologie[c] = Voisins{};
    for (uint8_t v : voisins) ajouterVoisin(c, v);
}

Position position(uint8_t tour, const std::vector<Pile> &piles) {
    Position p{};
    p.tour = tour;
    for (const Pile &pile : piles) {
        exiger(pile.cellule < NB_COLONNES, "pile hors du plateau");
        // When two stacks name the same cell, the later one wins.
        p.colonnes[pile.cellule] = Colonne{pile.hauteur, pile.sommet};
    }
    return p;
}

ListeCoups liste(const std::vector<Coup> &coups) {
    ListeCoups l{};
    exiger(coups.size() <= size_t(MAX_COUPS), "plus de coups qu'une liste n'en tient");
    for (const Coup &c : coups) l.coups[l.nombre++] = c;
    return l;
}

std::string ligneDeCoup(const Position &p, const ListeCoups &l, int k) {
    const Coup c = l.coups[k];
    auto mot = [&](uint8_t cellule) {
        return p.colonnes[cellule].sommet == ROUGE ? "rouge" : "jaune";
    };
    char texte[128];
    snprintf(texte, sizeof texte, "Coup %d : %d (%d - %s) ->%d (%d - %s) \n", k, c.origine,
             p.colonnes[c.origine].hauteur, mot(c.origine), c.destination,
             p.colonnes[c.destination].hauteur, mot(c.destination));
    return texte;
}

Capture commencerCapture(int fd) {
    // Text still buffered from before must leave now, or it would end up in the capture file.
    fflush(fd == 1 ? stdout : stderr);
    Capture c{fd, dup(fd), tmpfile()};
    if (c.sauvegarde < 0 || c.fichier == nullptr) abort();
    dup2(fileno(c.fichier), fd);
    return c;
}

std::string finirCapture(Capture c) {
    // Flushed while fd still leads to the file; after the dup2 the buffered tail would go to the
    // real output.
    fflush(c.fd == 1 ? stdout : stderr);
    dup2(c.sauvegarde, c.fd);
    close(c.sauvegarde);
    std::string texte;
    // The duplicated descriptor shares its offset with the file, which therefore stands after the
    // last byte written.
    rewind(c.fichier);
    char tampon[4096];
    size_t n;
    while ((n = fread(tampon, 1, sizeof tampon, c.fichier)) > 0) texte.append(tampon, n);
    fclose(c.fichier);
    return texte;
}

} // namespace testhote
