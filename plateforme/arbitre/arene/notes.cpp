/*
 * Turns the table of games into the table of ratings. Versions are numbered from 0, games are
 * summed by pair whatever the colours, ajusterNotes fits the whole, and the result replaces the
 * former ratings in one transaction. Readers then take the stored ratings without fitting again.
 */
#include "arene/notes.h"

#include <algorithm>
#include <vector>

namespace arbitre {

Erreur recalculerNotes(Base &base) {
    std::map<int64_t, int> indices;
    std::vector<int64_t> ids;
    {
        Requete r(base, "SELECT id FROM versions ORDER BY id");
        while (r.ligne()) {
            // The fit works on positions, not ids: versions 3, 7 and 9 become 0, 1 and 2, and
            // ids[k] leads back.
            indices[r.entier(0)] = int(ids.size());
            ids.push_back(r.entier(0));
        }
        if (r.erreur()) return r.erreur();
    }
    // Games counted by pair and result: the fit reads a table, not the games one by one.
    std::map<std::pair<int, int>, ResultatPaire> parPaire;
    {
        Requete r(base, "SELECT jaune, rouge, resultat, COUNT(*) FROM parties GROUP BY jaune, "
                        "rouge, resultat");
        while (r.ligne()) {
            const int jaune = indices.at(r.entier(0)), rouge = indices.at(r.entier(1));
            const int64_t resultat = r.entier(2);
            const double fois = double(r.entier(3));
            // The smaller position is always a: yellow 5 against red 2 and yellow 2 against red 5
            // both count under {2, 5}.
            const int a = std::min(jaune, rouge), b = std::max(jaune, rouge);
            ResultatPaire &p =
                parPaire.try_emplace({a, b}, ResultatPaire{a, b, 0, 0, 0}).first->second;
            // 1 is a win for yellow, 2 for red, and any other value counts as a draw.
            const int gagnant = resultat == 1 ? jaune : resultat == 2 ? rouge : -1;
            (gagnant < 0 ? p.nulles : gagnant == a ? p.gainsA : p.gainsB) += fois;
        }
        if (r.erreur()) return r.erreur();
    }
    std::vector<ResultatPaire> paires;
    for (const auto &[cle, p] : parPaire) paires.push_back(p);
    const std::vector<Note> notes = ajusterNotes(ids.size(), paires);
    // Opened after the fit, so the computation does not lengthen it; deletion and insertions
    // become visible together.
    Transaction t(base);
    if (t.erreur()) return t.erreur();
    if (Erreur e = executerSql(base, "DELETE FROM notes")) return e;
    for (size_t k = 0; k < ids.size(); ++k) {
        Requete r(base, "INSERT INTO notes(version, elo, ecart, parties, points) VALUES (?, ?, ?, "
                        "?, ?)");
        r.lier(1, ids[k])
            .lier(2, notes[k].elo)
            .lier(3, notes[k].ecart)
            .lier(4, int64_t(notes[k].parties))
            .lier(5, notes[k].points);
        if (Erreur e = r.executer()) return e;
    }
    return t.valider();
}

Erreur lireNotes(Base &base, std::map<int64_t, Note> &notes) {
    Requete r(base, "SELECT version, elo, ecart, parties, points FROM notes");
    while (r.ligne()) {
        Note n;
        n.elo = r.reel(1);
        n.ecart = r.reel(2);
        n.parties = int(r.entier(3));
        n.points = r.reel(4);
        notes[r.entier(0)] = n;
    }
    return r.erreur();
}

} // namespace arbitre
