/*
 * Creates gauntlets in the arena's database, finds the one still running and tests it on the games
 * recorded. A gauntlet runs as long as its verdict is the empty string: gauntletEnCours selects on
 * that, and jugerGauntlet ends it by writing H0 or H1. Versions are handled by id here, and turned
 * into names only for the pairing of games. The opponents are kept as a JSON array in one column,
 * written by creerGauntlet and read back by gauntletEnCours.
 */
#include "arene/gauntlet.h"

#include "arene/importation.h"
#include "arene/inscriptions.h"
#include "commun/horodatage.h"
#include "langue.h"
#include "registres/registre.h"
#include "series/appariement.h"

#include <nlohmann/json.hpp>

#include <map>

namespace arbitre {

namespace {

// The version a name stands for: a version's own name, or a player's last version that was not
// refused (one still to be checked is checked before the gauntlet's first game).
Erreur versionNommee(Base &base, const std::string &nom, int64_t &id) {
    // The '@' chooses the query: "alice@2" is looked up as it stands, while "alice" gives her
    // highest numero not refused, so alice@2 when alice@3 was refused.
    Requete r(base, nom.find('@') != std::string::npos
                        ? "SELECT id FROM versions WHERE nom = ?"
                        : "SELECT v.id FROM versions v JOIN joueurs j ON j.id = v.joueur WHERE "
                          "j.nom = ? AND v.etat != 'refusee' ORDER BY v.numero DESC LIMIT 1");
    r.lier(1, nom);
    if (r.ligne()) {
        id = r.entier(0);
        return {};
    }
    // No row may also mean that the query failed, so the database's error is returned ahead of the
    // usage error.
    if (r.erreur()) return r.erreur();
    return echecUsage(
        langue::formater(_("the arena has no version %s (or it was refused)"), nom.c_str()));
}

} // namespace

Erreur creerGauntlet(Base &base, const std::string &candidat,
                     const std::vector<std::string> &adversaires, const Hypotheses &hypotheses,
                     Gauntlet &g) {
    g = Gauntlet{};
    g.hypotheses = hypotheses;
    if (Erreur e = versionNommee(base, candidat, g.candidat)) return e;
    for (const std::string &nom : adversaires) {
        int64_t id = 0;
        if (Erreur e = versionNommee(base, nom, id)) return e;
        // Compared by id, after the names are resolved: with alice@2 as her last version, "alice"
        // against "alice@2" is caught although the names differ.
        if (id == g.candidat)
            return echecUsage(langue::formater(_("%s is the candidate itself"), nom.c_str()));
        g.adversaires.push_back(id);
    }
    if (g.adversaires.empty()) return echecUsage(_("at least one opponent is needed"));
    Requete r(base, "INSERT INTO gauntlets(candidat, adversaires, elo0, elo1, alpha, beta, cree) "
                    "VALUES (?, ?, ?, ?, ?, ?, ?)");
    r.lier(1, g.candidat)
        .lier(2, nlohmann::json(g.adversaires).dump())
        .lier(3, hypotheses.elo0)
        .lier(4, hypotheses.elo1)
        .lier(5, hypotheses.alpha)
        .lier(6, hypotheses.beta)
        .lier(7, horodatage());
    if (Erreur e = r.executer()) return e;
    // Read right after the insertion, before another one on this base can change it.
    g.id = dernierId(base);
    return {};
}

Erreur gauntletEnCours(Base &base, std::optional<Gauntlet> &gauntlet) {
    gauntlet.reset();
    Requete r(base, "SELECT id, candidat, adversaires, elo0, elo1, alpha, beta, llr FROM gauntlets "
                    "WHERE verdict = '' ORDER BY id LIMIT 1");
    if (r.ligne()) {
        Gauntlet g;
        g.id = r.entier(0);
        g.candidat = r.entier(1);
        // With exceptions off, unreadable text gives a discarded value, which is not an array: the
        // gauntlet then comes back with no opponents instead of throwing.
        const auto liste = nlohmann::json::parse(r.texte(2), nullptr, false);
        if (liste.is_array())
            for (const auto &a : liste)
                if (a.is_number_integer()) g.adversaires.push_back(a.get<int64_t>());
        g.hypotheses = {r.reel(3), r.reel(4), r.reel(5), r.reel(6)};
        g.llr = r.reel(7);
        gauntlet = g;
    }
    // An empty gauntlet without an error means that none runs; with one, that the question could
    // not be answered.
    return r.erreur();
}

Erreur partiesContre(Base &base, const Gauntlet &g, std::vector<int> &parties) {
    parties.clear();
    for (int64_t a : g.adversaires) {
        // ?1 and ?2 each stand in two places, so two bindings cover both colours: 3 games as jaune
        // and 2 as rouge count 5. Nothing restricts the count to games played for this gauntlet.
        Requete r(base, "SELECT COUNT(*) FROM parties WHERE (jaune = ?1 AND rouge = ?2) OR "
                        "(jaune = ?2 AND rouge = ?1)");
        r.lier(1, g.candidat).lier(2, a);
        parties.push_back(r.ligne() ? int(r.entier(0)) : 0);
        if (r.erreur()) return r.erreur();
    }
    return {};
}

// The ratio is worked out afresh from the candidate's recorded games, not added to the stored one,
// so judging twice on the same games changes nothing. Any game that cannot be read back ends the
// call before the UPDATE, leaving the stored ratio and verdict as they were.
Erreur jugerGauntlet(Base &base, const std::string &dossier, Gauntlet &g, std::string &ligne) {
    std::map<int64_t, std::string> noms;
    {
        Requete r(base, "SELECT id, nom FROM versions");
        while (r.ligne()) noms[r.entier(0)] = r.texte(1);
        if (r.erreur()) return r.erreur();
    }
    std::vector<Partie> jouees;
    Requete r(base, "SELECT id FROM parties WHERE jaune = ?1 OR rouge = ?1 ORDER BY id");
    r.lier(1, g.candidat);
    while (r.ligne()) {
        Partie p;
        std::string fichier;
        int numero = 0;
        bool introuvable = false;
        if (Erreur e = relirePartie(base, dossier, r.entier(0), p, fichier, numero, introuvable))
            return e;
        jouees.push_back(std::move(p));
    }
    if (r.erreur()) return r.erreur();
    std::vector<std::string> adversaires;
    for (int64_t a : g.adversaires) adversaires.push_back(noms[a]);
    const Pentanomial paires = pairesContre(jouees, noms[g.candidat], adversaires);
    const VerdictGauntlet v = verdictGauntlet(g.hypotheses, paires);
    g.llr = v.etat.llr;
    // Neither hypothesis accepted gives the empty string, which keeps the gauntlet running for
    // gauntletEnCours.
    g.verdict = v.conclusion == Conclusion::h1Acceptee   ? "H1"
                : v.conclusion == Conclusion::h0Acceptee ? "H0"
                                                         : "";
    ligne = decrireSprt(paires, v.etat);
    Requete m(base, "UPDATE gauntlets SET llr = ?, verdict = ? WHERE id = ?");
    return m.lier(1, g.llr).lier(2, g.verdict).lier(3, g.id).executer();
}

} // namespace arbitre
