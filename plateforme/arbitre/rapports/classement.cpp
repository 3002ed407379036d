#include "rapports/classement.h"

#include "commun/fichiers.h"

#include "commun/processus.h"
#include "commun/texte.h"
#include "langue.h"
#include "registres/registre.h"

#include "rapports/elo.h"
#include "rapports/incidents.h"
#include "rapports/paires.h"
#include "registres/enregistrement.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace arbitre {

namespace {

// One player's results over the games: what its line of the standings shows.
struct ResultatsJoueur {
    std::string nom;
    int demiPoints = 0; // points counted in halves, so that sums stay exact
    int parties = 0, gains = 0, nulles = 0, pertes = 0;
    Incidents incidents = {};
    long ecart = 0; // own stacks minus the opponent's in each final score, summed
};

// The row player's results against the column player.
struct Confrontation {
    int demiPoints = 0, parties = 0;
};

// Two players' pairs of games (both colours of one opening), for the one ranked higher.
struct Paires {
    size_t premier, second; // in standings order, premier before second
    Pentanomial n;
};

struct Tableau {
    std::vector<ResultatsJoueur> joueurs; // in standings order
    std::vector<int> rangs;
    std::vector<std::vector<Confrontation>> confrontations; // [row][column], standings order
    std::vector<Paires> paires;                             // by premier, then second
};

// Results of the games, players ranked by points. Players level on points share the rank and are
// listed by name. A game a player played against itself counts for it once per colour, which keeps
// the points summed over players equal to the games; the matrix leaves it out (its diagonal is
// "-").
Tableau dresser(const std::vector<Partie> &parties) {
    std::map<std::string, int> indices;
    std::vector<ResultatsJoueur> joueurs;
    auto indice = [&](const std::string &nom) {
        auto [it, nouveau] = indices.try_emplace(nom, int(joueurs.size()));
        if (nouveau) joueurs.push_back(ResultatsJoueur{nom});
        return it->second;
    };
    std::map<std::pair<int, int>, Confrontation> paires;
    for (const Partie &p : parties) {
        for (uint8_t c : {uint8_t(JAUNE), uint8_t(ROUGE)}) {
            const uint8_t autre = c == JAUNE ? ROUGE : JAUNE;
            const int i = indice(p.nom(c)), j = indice(p.nom(autre));
            ResultatsJoueur &r = joueurs[size_t(i)];
            const int demi = p.resultat == c ? 2 : p.resultat == autre ? 0 : 1;
            ++r.parties;
            r.demiPoints += demi;
            ++(demi == 2 ? r.gains : demi == 0 ? r.pertes : r.nulles);
            r.incidents += incidentsDe(p, c);
            const int jaunes = p.score.nbJaunes, rouges = p.score.nbRouges;
            r.ecart += c == JAUNE ? jaunes - rouges : rouges - jaunes;
            if (i != j) {
                Confrontation &face = paires[{i, j}];
                face.demiPoints += demi;
                ++face.parties;
            }
        }
    }

    std::vector<int> ordre(joueurs.size());
    for (size_t k = 0; k < ordre.size(); ++k) ordre[k] = int(k);
    std::sort(ordre.begin(), ordre.end(), [&](int a, int b) {
        const ResultatsJoueur &x = joueurs[size_t(a)], &y = joueurs[size_t(b)];
        if (x.demiPoints != y.demiPoints) return x.demiPoints > y.demiPoints;
        return x.nom < y.nom;
    });
    Tableau t;
    for (size_t k = 0; k < ordre.size(); ++k) {
        t.joueurs.push_back(joueurs[size_t(ordre[k])]);
        const bool exAequo = k > 0 && t.joueurs[k].demiPoints == t.joueurs[k - 1].demiPoints;
        t.rangs.push_back(exAequo ? t.rangs[k - 1] : int(k) + 1);
    }
    t.confrontations.assign(ordre.size(), std::vector<Confrontation>(ordre.size()));
    for (size_t a = 0; a < ordre.size(); ++a)
        for (size_t b = 0; b < ordre.size(); ++b)
            if (auto it = paires.find({ordre[a], ordre[b]}); it != paires.end())
                t.confrontations[a][b] = it->second;
    for (size_t a = 0; a < ordre.size(); ++a)
        for (size_t b = a + 1; b < ordre.size(); ++b) {
            if (t.confrontations[a][b].parties < 2) continue;
            const Pentanomial n = compterPaires(parties, t.joueurs[a].nom, t.joueurs[b].nom);
            if (n.paires() > 0) t.paires.push_back({a, b, n});
        }
    return t;
}

// ---- Figures as text. Text and CSV show the same roundings; CSV drops the "+" signs, shows
// the infinities as "inf" (as spreadsheets and most number parsers read them) and always writes
// decimals with a dot, where the text has the language's separator.

std::string enPoints(int demiPoints, bool csv) {
    if (!csv) return langue::nombre(demiPoints / 2.0, 1);
    return std::to_string(demiPoints / 2) + (demiPoints % 2 ? ".5" : ".0");
}

std::string enFace(const Confrontation &f, bool csv) {
    return f.parties == 0 ? "-" : enPoints(f.demiPoints, csv) + "/" + std::to_string(f.parties);
}

std::string enEcart(const ResultatsJoueur &r, bool csv) {
    const double ecart = double(r.ecart) / r.parties;
    char texte[32];
    snprintf(texte, sizeof texte, "%.2f", ecart);
    // A mean that rounds to zero is shown unsigned, whichever side of zero it lies.
    if (std::string(texte).find_first_not_of("-0.") == std::string::npos)
        return csv ? "0.00" : langue::nombre(0, 2);
    if (csv) return texte;
    return (ecart > 0 ? "+" : "") + langue::nombre(ecart, 2);
}

std::string enElo(const Elo &elo, bool csv) {
    if (std::isinf(elo.valeur))
        return elo.valeur > 0 ? (csv ? "inf" : "+∞") : (csv ? "-inf" : "-∞");
    const long arrondi = std::lround(elo.valeur);
    return (arrondi > 0 && !csv ? "+" : "") + std::to_string(arrondi);
}

std::string enMarge(const Elo &elo, bool csv) {
    if (!elo.margeConnue) return csv ? "" : "-";
    if (std::isinf(elo.marge)) return csv ? "inf" : "∞";
    return std::to_string(std::lround(elo.marge));
}

// A fraction as a percentage with one decimal.
std::string enPourcent(double fraction, bool csv) {
    if (!csv) return langue::nombre(100 * fraction, 1);
    char texte[16];
    snprintf(texte, sizeof texte, "%.1f", 100 * fraction);
    return texte;
}

// ---- Both tables as rows of cells: the standings, then the pairwise matrix.

using Ligne = std::vector<std::string>;

// The CSV's headers are part of its format and stay these French words; the text's are in the
// reader's language.
Ligne enteteClassement(bool csv) {
    if (csv) {
        Ligne l = {"Rang", "Joueur", "Points", "Parties", "Gains", "Nulles", "Pertes", "Nulles %"};
        for (int k = 0; k < NB_GENRES; ++k)
            l.push_back("Forfaits : " +
                        (k < NB_GENRES - 1 ? motDuForfait(GENRES_COMPTES[k]) : "autres"));
        for (const char *titre : {"Coups au hasard", "Écart moyen", "Elo", "±", "LOS %"})
            l.push_back(titre);
        return l;
    }
    Ligne l = {P_("column", "Rank"),   P_("column", "Player"), P_("column", "Points"),
               P_("column", "Games"),  P_("column", "Wins"),   P_("column", "Draws"),
               P_("column", "Losses"), P_("column", "Draws %")};
    for (int k = 0; k < NB_GENRES; ++k)
        l.push_back(k < NB_GENRES - 1 ? nomDuForfait(GENRES_COMPTES[k])
                                      : P_("forfeit kinds", "others"));
    l.push_back(P_("column", "Random"));
    l.push_back(P_("column", "Mean margin"));
    for (const char *titre : {"Elo", "±", "LOS %"}) l.push_back(titre);
    return l;
}
constexpr size_t PREMIER_FORFAIT = 8; // the column of the first forfeit kind
constexpr size_t COLONNE_JOUEUR = 1;  // the only column aligned to the left

// A name as the tables show it: escaped for a terminal; whole in CSV, whose quoting keeps it.
std::string montrer(const std::string &nom, bool csv) {
    return csv ? nom : affichable(nom);
}

std::vector<Ligne> lignesClassement(const Tableau &t, bool csv) {
    std::vector<Ligne> lignes;
    for (size_t k = 0; k < t.joueurs.size(); ++k) {
        const ResultatsJoueur &r = t.joueurs[k];
        Ligne l = {std::to_string(t.rangs[k]),  montrer(r.nom, csv),
                   enPoints(r.demiPoints, csv), std::to_string(r.parties),
                   std::to_string(r.gains),     std::to_string(r.nulles),
                   std::to_string(r.pertes),    enPourcent(double(r.nulles) / r.parties, csv)};
        for (int f : r.incidents.forfaits) l.push_back(std::to_string(f));
        l.push_back(std::to_string(r.incidents.auHasard));
        const Elo elo = estimerElo(r.gains, r.nulles, r.pertes);
        l.push_back(enEcart(r, csv));
        l.push_back(enElo(elo, csv));
        l.push_back(enMarge(elo, csv));
        // Against the field: every opponent's games together (in a table of two players, the
        // other's). The formula is losDesResultats's, in elo.h.
        l.push_back(enPourcent(losDesResultats(r.gains, r.pertes), csv));
        lignes.push_back(l);
    }
    return lignes;
}

std::vector<Ligne> lignesMatrice(const Tableau &t, bool csv) {
    std::vector<Ligne> lignes(1, Ligne{csv ? "Joueur" : P_("column", "Player")});
    for (const ResultatsJoueur &r : t.joueurs) lignes[0].push_back(montrer(r.nom, csv));
    for (size_t a = 0; a < t.joueurs.size(); ++a) {
        Ligne l = {montrer(t.joueurs[a].nom, csv)};
        for (size_t b = 0; b < t.joueurs.size(); ++b)
            l.push_back(a == b ? "-" : enFace(t.confrontations[a][b], csv));
        lignes.push_back(l);
    }
    return lignes;
}

// The pairs of each two players, by the first player's points in the pair's two games.
std::vector<Ligne> lignesPaires(const Tableau &t) {
    std::vector<Ligne> lignes(
        1, Ligne{P_("column", "Player"), P_("column", "Opponent"), P_("column", "Pairs")});
    for (int demis = 0; demis <= 4; ++demis)
        lignes[0].push_back(demis % 2 ? langue::nombre(demis / 2.0, 1) : std::to_string(demis / 2));
    for (const Paires &p : t.paires) {
        Ligne l = {affichable(t.joueurs[p.premier].nom), affichable(t.joueurs[p.second].nom),
                   std::to_string(p.n.paires())};
        for (long n : p.n.n) l.push_back(std::to_string(n));
        lignes.push_back(l);
    }
    return lignes;
}

// ---- Aligned text: columns two blanks apart, names to the left, figures to the right.

// Columns on a terminal: one per character, a UTF-8 continuation byte adding none.
size_t largeur(const std::string &s) {
    size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

std::vector<size_t> largeurs(const std::vector<Ligne> &lignes) {
    std::vector<size_t> l;
    for (const Ligne &ligne : lignes) {
        l.resize(std::max(l.size(), ligne.size()));
        for (size_t k = 0; k < ligne.size(); ++k) l[k] = std::max(l[k], largeur(ligne[k]));
    }
    return l;
}

// Columns up to aGauche (included) are aligned to the left, the others to the right.
std::string aligner(const Ligne &ligne, const std::vector<size_t> &largeurs, size_t aGauche,
                    size_t depuis = 0) {
    std::string s;
    for (size_t k = 0; k < ligne.size(); ++k) {
        const std::string blancs(largeurs[k] - largeur(ligne[k]), ' ');
        if (k > 0) s += "  ";
        s += k >= depuis && k <= aGauche ? ligne[k] + blancs : blancs + ligne[k];
    }
    s.erase(s.find_last_not_of(' ') + 1);
    return s + "\n";
}

std::string tableauxTexte(const Tableau &t, size_t nbParties) {
    if (nbParties == 0) return std::string(_("No games.")) + "\n";
    std::string s = langue::formater(
                        langue::pluriel("Standings (%zu game)", "Standings (%zu games)", nbParties),
                        nbParties) +
                    "\n\n";
    std::vector<Ligne> classement = lignesClassement(t, false);
    classement.insert(classement.begin(), enteteClassement(false));
    const std::vector<size_t> l = largeurs(classement);
    // "Forfaits" heads the group of forfeit columns, on a line of its own above them.
    size_t marge = 0;
    for (size_t k = 0; k < PREMIER_FORFAIT; ++k) marge += l[k] + 2;
    s += std::string(marge, ' ') + P_("column", "Forfeits") + "\n";
    for (const Ligne &ligne : classement) s += aligner(ligne, l, COLONNE_JOUEUR, COLONNE_JOUEUR);

    s += "\n" + std::string(_("Points of each player (row) against each opponent (column)")) +
         "\n\n";
    const std::vector<Ligne> matrice = lignesMatrice(t, false);
    const std::vector<size_t> lm = largeurs(matrice);
    for (const Ligne &ligne : matrice) s += aligner(ligne, lm, 0);

    if (t.paires.empty()) return s;
    s += "\n" +
         std::string(_("Pairs (one opening played with both colours) by the player's points over "
                       "the two games")) +
         "\n\n";
    const std::vector<Ligne> paires = lignesPaires(t);
    const std::vector<size_t> lp = largeurs(paires);
    for (const Ligne &ligne : paires) s += aligner(ligne, lp, 1);
    return s;
}

// ---- CSV: a field is quoted when it holds a separator, a quote or a line break.

std::string champCsv(const std::string &champ) {
    if (champ.find_first_of(",\"\r\n") == std::string::npos) return champ;
    std::string s = "\"";
    for (char c : champ) s += c == '"' ? std::string("\"\"") : std::string(1, c);
    return s + "\"";
}

std::string ligneCsv(const Ligne &ligne) {
    std::string s;
    for (size_t k = 0; k < ligne.size(); ++k) s += (k > 0 ? "," : "") + champCsv(ligne[k]);
    return s + "\n";
}

std::string classementCsv(const Tableau &t) {
    std::string s = ligneCsv(enteteClassement(true));
    for (const Ligne &ligne : lignesClassement(t, true)) s += ligneCsv(ligne);
    return s;
}

std::string matriceCsv(const Tableau &t) {
    std::string s;
    for (const Ligne &ligne : lignesMatrice(t, true)) s += ligneCsv(ligne);
    return s;
}

void ecrireTexte(FILE *sortie, const std::string &s) {
    fwrite(s.data(), 1, s.size(), sortie);
    fflush(sortie);
}

// ---- Where the CSV goes.

} // namespace

void ecrireClassement(FILE *sortie, const std::vector<Partie> &parties) {
    ecrireTexte(sortie, tableauxTexte(dresser(parties), parties.size()));
}

void ecrireClassementCsv(FILE *sortie, const std::vector<Partie> &parties) {
    ecrireTexte(sortie, classementCsv(dresser(parties)));
}

void ecrireMatriceCsv(FILE *sortie, const std::vector<Partie> &parties) {
    ecrireTexte(sortie, matriceCsv(dresser(parties)));
}

Erreur verifierSortiesCsv(const SortiesCsv &csv, const std::vector<std::string> &registres) {
    const std::pair<const char *, const std::string *> sorties[] = {
        {"--csv", &csv.classement}, {"--csv-matrice", &csv.matrice}};
    for (const auto &[option, fichier] : sorties) {
        if (fichier->empty() || *fichier == "-") continue;
        struct stat s;
        if (stat(fichier->c_str(), &s) == 0 && S_ISDIR(s.st_mode))
            return echec(
                langue::formater(_("%s (%s): %s"), fichier->c_str(), option, strerror(EISDIR)));
        for (const std::string &r : registres)
            if (memeFichier(*fichier, r))
                return echec(
                    langue::formater(_("%s (%s) is a file of games: the CSV would erase it"),
                                     fichier->c_str(), option));
        // The file is written over when it exists, else created in its folder.
        const std::string reel = cheminReel(*fichier);
        const std::string ecrit =
            access(fichier->c_str(), F_OK) == 0 ? *fichier : reel.substr(0, reel.rfind('/') + 1);
        if (access(ecrit.c_str(), W_OK) != 0) {
            const int erreur = errno;
            return echec(
                langue::formater(_("%s (%s): %s"), fichier->c_str(), option, strerror(erreur)));
        }
    }
    if (!csv.classement.empty() && csv.classement != "-" && !csv.matrice.empty() &&
        csv.matrice != "-" && memeFichier(csv.classement, csv.matrice))
        return echec(langue::formater(_("--csv and --csv-matrice name the same file (%s)"),
                                      csv.classement.c_str()));
    return {};
}

Erreur ecrireCsv(const SortiesCsv &csv, const std::vector<Partie> &parties) {
    if (csv.classement.empty() && csv.matrice.empty()) return {};
    const Tableau t = dresser(parties);
    std::string surSortie;
    if (csv.classement == "-") surSortie = classementCsv(t);
    if (csv.matrice == "-") surSortie += (surSortie.empty() ? "" : "\n") + matriceCsv(t);
    ecrireTexte(stdout, surSortie);
    if (!csv.classement.empty() && csv.classement != "-")
        if (Erreur e = remplacerFichier(csv.classement, classementCsv(t))) return e;
    if (!csv.matrice.empty() && csv.matrice != "-")
        if (Erreur e = remplacerFichier(csv.matrice, matriceCsv(t))) return e;
    return {};
}

} // namespace arbitre
