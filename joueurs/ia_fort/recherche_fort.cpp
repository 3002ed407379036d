#include "recherche_fort.h"

#include "evaluation_fort.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <ctime>

namespace fort {

int64_t horloge() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

namespace {

constexpr int NOEUDS_ENTRE_LECTURES = 1024; // clock read every that many nodes (a power of two)

// Late move reductions: from this depth on, after this many moves.
constexpr int PROFONDEUR_REDUCTION = 3;
constexpr int COUPS_AVANT_REDUCTION = 3;

struct Contexte {
    Table &table;
    CoupFort tueurs[PLIS_MAX + 1][2];
    int32_t historique[NB_COLONNES][NB_COLONNES];
    uint64_t noeuds;
    int64_t finNs; // 0: no time limit
    bool arret;
    bool pleineLargeur;
    bool preuve;   // proving the result alone (resoudre): a result the stacks decide ends a line
    bool manuelle; // the hand-written evaluation
    uint64_t noeudsMax; // 0: no limit
};

bool memeCoup(CoupFort a, CoupFort b) {
    return a.origine == b.origine && a.destination == b.destination;
}

// A won or lost game is stored as its distance from the stored node, read back from the distance
// to the root: the same position is always the same number of moves from the root (each move
// removes one stack), but the table outlives no search anyway.
int32_t versTable(int32_t v, int ply) {
    if (v > SEUIL_GAGNE) return v + ply;
    if (v < -SEUIL_GAGNE) return v - ply;
    return v;
}
int32_t depuisTable(int32_t v, int ply) {
    if (v > SEUIL_GAGNE) return v - ply;
    if (v < -SEUIL_GAGNE) return v + ply;
    return v;
}

// The end of the game, for the side to move: won, drawn or lost, the quicker win the better.
int32_t valeurTerminale(const Plateau &p, int ply) {
    const uint8_t g = gagnant(p);
    if (g == VIDE) return 0;
    return g == p.tour ? GAGNE - ply : -(GAGNE - ply);
}

// Ordering keys, after the table's move: the killers, then moves onto a stack of the other side
// (the only kind that takes a stack from it), then the history of cut-offs.
constexpr int32_t NOTE_TUEUR = 1 << 28;
constexpr int32_t NOTE_PRISE = 1 << 22;
constexpr int32_t HISTORIQUE_MAX = 1 << 20;

int32_t noter(const Contexte &c, const Plateau &p, CoupFort m, int ply) {
    if (memeCoup(m, c.tueurs[ply][0])) return NOTE_TUEUR + 1;
    if (memeCoup(m, c.tueurs[ply][1])) return NOTE_TUEUR;
    const bool destJaune = p.jaunes & bit(m.destination);
    const bool prise = destJaune != (p.tour == JAUNE);
    return (prise ? NOTE_PRISE : 0) + c.historique[m.origine][m.destination];
}

void recompenser(Contexte &c, CoupFort m, int prof, int ply) {
    if (!memeCoup(c.tueurs[ply][0], m)) {
        c.tueurs[ply][1] = c.tueurs[ply][0];
        c.tueurs[ply][0] = m;
    }
    int32_t &h = c.historique[m.origine][m.destination];
    h += prof * prof;
    if (h >= HISTORIQUE_MAX)
        for (auto &ligne : c.historique)
            for (int32_t &x : ligne) x /= 2;
}

// A move with its ordering key and its rank in the list of legal moves: the best key first, and
// among equal keys the list's order.
struct CoupNote {
    int32_t note;
    int16_t rang;
    CoupFort coup;
};
static_assert(sizeof(CoupNote) == 8);
bool avant(const CoupNote &a, const CoupNote &b) {
    return a.note > b.note || (a.note == b.note && a.rang < b.rang);
}

// The moves of l but the one of rank `sauf` (none if -1), noted. Answers how many.
int noterCoups(const Contexte &c, const Plateau &p, const ListeFort &l, int sauf, int ply,
               CoupNote *coups) {
    int n = 0;
    for (int i = 0; i < l.nombre; ++i)
        if (i != sauf) coups[n++] = CoupNote{noter(c, p, l.coups[i], ply), int16_t(i), l.coups[i]};
    return n;
}

// Brings move k to its place in the order. The first few picks (killers, takes) usually decide a
// cut-off: they are chosen one by one. The rest, needed only where no move cuts, is sorted once.
constexpr int CHOIX_UN_A_UN = 3;
void placer(CoupNote *coups, int n, int k) {
    if (k > CHOIX_UN_A_UN) return;
    if (k == CHOIX_UN_A_UN) {
        std::sort(coups + k, coups + n, avant);
        return;
    }
    int b = k;
    for (int j = k + 1; j < n; ++j)
        if (avant(coups[j], coups[b])) b = j;
    std::swap(coups[k], coups[b]);
}

int32_t pvs(Contexte &c, const Plateau &p, int prof, int32_t alpha, int32_t beta, int ply) {
    ++c.noeuds;
    if ((c.noeuds & (NOEUDS_ENTRE_LECTURES - 1)) == 0 &&
        ((c.finNs > 0 && horloge() >= c.finNs) || (c.noeudsMax > 0 && c.noeuds >= c.noeudsMax)))
        c.arret = true;
    if (c.arret) return 0;

    // A leaf needs only to know whether the game is over, not the moves.
    if (prof <= 0) {
        if (!aDesCoups(p)) return valeurTerminale(p, ply);
        return c.manuelle ? evaluerManuelle(p) : evaluer(p);
    }
    ListeFort l;
    generer(p, l);
    if (l.nombre == 0) return valeurTerminale(p, ply);
    // Deeper than the end of the game is the end of the game: the same entry serves both. A node
    // searched to its end is searched in full; below that, late quiet moves may be reduced.
    bool reduire = false;
    if (prof > 1) {
        const int borne = bornePlis(p);
        if (prof > borne) prof = borne;
        reduire = !c.pleineLargeur && prof >= PROFONDEUR_REDUCTION && prof < borne;
        if (c.preuve) {
            // A win decided now comes within `borne` moves: worth GAGNE - ply - borne at least.
            const int acquise = issueAcquise(p);
            const int32_t gain = GAGNE - ply - borne;
            if (acquise > 0 && gain >= beta) return gain;
            if (acquise < 0 && -gain <= alpha) return -gain;
        }
    }

    Entree &e = place(c.table, p.cle);
    CoupFort coupTable{0, 0};
    if (e.borne != AUCUNE && e.cle == p.cle) {
        coupTable = e.coup;
        if (e.profondeur >= prof) {
            const int32_t v = depuisTable(e.valeur, ply);
            if (e.borne == EXACTE || (e.borne == INFERIEURE && v >= beta) ||
                (e.borne == SUPERIEURE && v <= alpha))
                return v;
        }
    }

    // The table's move is searched first, before the others are noted: it often cuts alone.
    int rangTable = -1;
    for (int i = 0; i < l.nombre && rangTable < 0; ++i)
        if (memeCoup(l.coups[i], coupTable)) rangTable = i;
    const int avantSuite = rangTable >= 0 ? 1 : 0;
    CoupNote suite[MAX_COUPS];
    int nSuite = -1; // not noted yet

    const int32_t alphaDepart = alpha;
    int32_t meilleure = -INFINI;
    CoupFort meilleurCoup = l.coups[0];
    for (int k = 0; k < l.nombre; ++k) {
        CoupFort m;
        if (k < avantSuite) {
            m = l.coups[rangTable];
        } else {
            if (nSuite < 0) nSuite = noterCoups(c, p, l, rangTable, ply, suite);
            placer(suite, nSuite, k - avantSuite);
            m = suite[k - avantSuite].coup;
        }
        Plateau f = p;
        jouer(f, m);
        int32_t v;
        if (k == 0) {
            v = -pvs(c, f, prof - 1, -beta, -alpha, ply + 1);
        } else {
            // A late move that takes nothing (onto a stack of the mover's own) is first searched
            // one move shallower; only if it then looks better is it searched in full.
            const bool calme =
                (p.jaunes & bit(m.destination)) == (p.tour == JAUNE ? bit(m.destination) : 0);
            if (reduire && k >= COUPS_AVANT_REDUCTION && calme)
                v = -pvs(c, f, prof - 2, -alpha - 1, -alpha, ply + 1);
            else
                v = alpha + 1;
            if (v > alpha) v = -pvs(c, f, prof - 1, -alpha - 1, -alpha, ply + 1);
            if (v > alpha && v < beta) v = -pvs(c, f, prof - 1, -beta, -alpha, ply + 1);
        }
        if (c.arret) return 0;
        if (v > meilleure) {
            meilleure = v;
            meilleurCoup = m;
            if (v > alpha) {
                alpha = v;
                if (alpha >= beta) {
                    recompenser(c, m, prof, ply);
                    break;
                }
            }
        }
    }

    e.cle = p.cle;
    e.valeur = int16_t(versTable(meilleure, ply));
    e.profondeur = uint8_t(prof);
    e.borne = meilleure <= alphaDepart ? SUPERIEURE : meilleure >= beta ? INFERIEURE : EXACTE;
    e.coup = meilleurCoup;
    return meilleure;
}

struct CoupRacine {
    CoupFort coup;
    int32_t indice; // in the list of legal moves
};

// Whether the game is won, drawn or lost, every line searched to its end with a window of one
// around a draw: the values are then only told apart by their sign. Answers the rank of the
// first root move that reaches the best result and that result (+1, 0, -1), or -1 when the time
// ran out.
int resoudre(Contexte &c, const Plateau &p, const CoupRacine *racine, int n, int borne,
             int8_t &resultat) {
    int32_t alpha = -1;
    int meilleur = 0;
    resultat = -1;
    c.preuve = true;
    for (int k = 0; k < n; ++k) {
        Plateau f = p;
        jouer(f, racine[k].coup);
        const int32_t v = -pvs(c, f, borne - 1, -1, -alpha, 1);
        if (c.arret) break;
        if (v > alpha) {
            alpha = v;
            meilleur = k;
            resultat = int8_t(v > 0 ? 1 : 0);
            if (v > 0) break;
        }
    }
    c.preuve = false;
    return c.arret ? -1 : meilleur;
}

} // namespace

Resultat chercher(const Plateau &p, const Limites &limites, Table &table, Rappel rappel,
                  void *donnees) {
    std::memset(&table, 0, sizeof table);
    Contexte c{table,
               {},
               {},
               0,
               0,
               false,
               limites.pleineLargeur,
               false,
               limites.manuelle,
               uint64_t(limites.noeudsMax > 0 ? limites.noeudsMax : 0)};
    if (limites.budgetNs > 0) c.finNs = limites.debutNs + limites.budgetNs;

    Resultat r{};
    ListeFort l;
    generer(p, l);
    if (l.nombre == 0) {
        r.aUnCoup = false;
        r.indice = -1;
        r.valeur = valeurTerminale(p, 0);
        r.prouve = true;
        r.resultat = int8_t(r.valeur > 0 ? 1 : r.valeur < 0 ? -1 : 0);
        return r;
    }

    // Root moves, first ordered as any node's, then the best of each iteration first.
    CoupRacine racine[MAX_COUPS];
    {
        CoupNote tri[MAX_COUPS];
        noterCoups(c, p, l, -1, 0, tri);
        std::sort(tri, tri + l.nombre, avant);
        for (int k = 0; k < l.nombre; ++k) racine[k] = CoupRacine{tri[k].coup, tri[k].rang};
    }
    r.aUnCoup = true;
    r.coup = racine[0].coup;
    r.indice = racine[0].indice;

    const int borne = bornePlis(p) > 0 ? bornePlis(p) : 1;
    int fin = borne;
    if (limites.profondeurMax > 0 && limites.profondeurMax < fin) fin = limites.profondeurMax;

    const bool essayerIssue = limites.issueSeule && borne <= SEUIL_ISSUE && fin == borne;
    bool issueEssayee = false;
    for (int prof = 1; prof <= fin; ++prof) {
        if (essayerIssue && !issueEssayee && prof > SEUIL_ISSUE_PROFONDEUR && prof < borne) {
            // The proof gets up to half the budget. When it does not finish, this iteration and
            // the next ones are searched with the rest: a move of depth 3 is a poor one this near
            // the end.
            issueEssayee = true;
            const int64_t finBudget = c.finNs;
            if (limites.budgetNs > 0) c.finNs = limites.debutNs + limites.budgetNs / 2;
            int8_t resultat = 0;
            const int rang = resoudre(c, p, racine, l.nombre, borne, resultat);
            c.finNs = finBudget;
            c.arret = false;
            r.noeuds = c.noeuds;
            if (rang >= 0) {
                // A lost game keeps the last iteration's move, a shallow one: searched deeper, a
                // lost game's best move is the one that hides the loss longest, and the players
                // of the project found the win against it more often.
                if (resultat >= 0) {
                    r.coup = racine[rang].coup;
                    r.indice = racine[rang].indice;
                }
                r.valeur = resultat > 0 ? GAGNE - borne : resultat < 0 ? -(GAGNE - borne) : 0;
                r.profondeur = borne;
                r.prouve = true;
                r.auPlus = resultat != 0;
                r.resultat = resultat;
                if (rappel) rappel(r, donnees);
                break;
            }
        }
        int32_t alpha = -INFINI;
        int32_t meilleure = -INFINI;
        int meilleurRang = -1;
        for (int k = 0; k < l.nombre; ++k) {
            Plateau f = p;
            jouer(f, racine[k].coup);
            int32_t v;
            if (k == 0) {
                v = -pvs(c, f, prof - 1, -INFINI, -alpha, 1);
            } else {
                v = -pvs(c, f, prof - 1, -alpha - 1, -alpha, 1);
                if (v > alpha && !c.arret) v = -pvs(c, f, prof - 1, -INFINI, -alpha, 1);
            }
            if (c.arret) break;
            if (v > meilleure) {
                meilleure = v;
                meilleurRang = k;
                if (v > alpha) alpha = v;
            }
        }
        if (meilleurRang > 0) { // the new best first, the others keep their order
            const CoupRacine m = racine[meilleurRang];
            for (int k = meilleurRang; k > 0; --k) racine[k] = racine[k - 1];
            racine[0] = m;
        }
        r.noeuds = c.noeuds;
        if (c.arret) {
            // A move that beat the previous best within this iteration, searched in full, is
            // better than it at this depth: play it, keeping the last completed depth and value.
            if (meilleurRang >= 0) {
                r.coup = racine[0].coup;
                r.indice = racine[0].indice;
            }
            break;
        }
        r.coup = racine[0].coup;
        r.indice = racine[0].indice;
        r.valeur = meilleure;
        r.profondeur = prof;
        r.prouve = prof >= borne || meilleure > SEUIL_GAGNE || meilleure < -SEUIL_GAGNE;
        r.resultat = int8_t(!r.prouve ? 0 : meilleure > 0 ? 1 : meilleure < 0 ? -1 : 0);
        if (rappel) rappel(r, donnees);
        if (r.prouve) break;
        // The next iteration would take several times this one: past that share of the budget
        // it would not finish. Near the end it is tried all the same: it may prove the result,
        // and where the proof was tried, whatever time is left goes to the deepest move.
        if (limites.budgetNs > 0 && borne > SEUIL_FINALE && !essayerIssue &&
            horloge() - limites.debutNs > limites.budgetNs * 2 / 5)
            break;
    }
    return r;
}

} // namespace fort
