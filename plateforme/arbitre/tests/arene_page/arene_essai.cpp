/*
 * Builds a reproducible arena on disk for the page's tests. Games are computed from a seed through
 * the rules library, appended to the record file as JSON lines, then imported into the base, with
 * a copy kept in the Arene for comparison. The authors and versions are created first, and the
 * games that name those versions come after. A step that fails throws, so no test runs on a
 * half-built arena.
 */
#include "arene_essai.h"

#include "arene/importation.h"
#include "arene/inscriptions.h"
#include "plateau.h"
#include "registres/enregistrement.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace arene_essai {

using namespace arbitre;

std::string dossierNeuf(const std::string &nom) {
    // The process number keeps test programs running at once apart; what an earlier run left under
    // the same name is removed.
    const std::string d = (std::filesystem::temp_directory_path() /
                           ("arene_page_" + std::to_string(getpid()) + "_" + nom))
                              .string();
    std::filesystem::remove_all(d);
    std::filesystem::create_directories(d);
    return d;
}

namespace {

void ok(const Erreur &e) {
    if (e) throw std::runtime_error(e.raison);
}

// The program is a placeholder, since the games are computed here; auteur 0 marks a version of the
// organiser's.
Version version(Base &base, const std::string &joueur, int64_t auteur, const char *etat) {
    Joueur config;
    config.programme = "/bin/true";
    Version v;
    ok(ajouterVersion(base, joueur, auteur, config, etat, v));
    return v;
}

} // namespace

Partie partieJouee(const std::string &jaune, const std::string &rouge, int graine,
                   const std::string &date, int forfaitApres, GenreForfait genre,
                   const std::string &detail) {
    Partie p;
    p.jaune = jaune;
    p.rouge = rouge;
    p.graine = uint64_t(graine);
    p.date = date;
    p.depart = plateau::POSITION_DEPART;
    Position position = p.depart;
    for (int k = 0;; ++k) {
        const ListeCoups l = getCoupsLegaux(position);
        // With forfaitApres at -1 the second test never holds, and with 0 the game stops before
        // its first move. An empty list also has to stop the loop before the modulo below.
        if (l.nombre == 0 || k == forfaitApres) break;
        // With graine 2 and k 3, 62 + 51 = 113, so a list of 10 moves gives index 3.
        const int32_t i = (graine * 31 + k * 17) % l.nombre;
        const double duree = 0.001 * (1 + (k + graine) % 5);
        p.coups.push_back({position.tour, i, l.coups[i], false, duree});
        p.temps[position.tour] += duree;
        position = jouerCoup(position, l.coups[i].origine, l.coups[i].destination);
    }
    p.score = evaluerScore(position);
    // The side to move loses whatever the score, which stays that of the position reached.
    if (forfaitApres >= 0) {
        p.forfait.couleur = position.tour;
        p.forfait.genre = genre;
        p.forfait.detail = detail;
        p.resultat = position.tour == JAUNE ? ROUGE : JAUNE;
    } else {
        p.resultat = plateau::vainqueur(p.score);
    }
    return p;
}

std::vector<Partie> partiesDeBase() {
    return {partieJouee("a@1", "b@1", 1, "2026-05-01T10:00:00Z"),
            partieJouee("b@1", "a@2", 2, "2026-05-02T10:00:00Z"),
            partieJouee("a@2", "c@1", 3, "2026-05-02T18:30:00Z", 3, GenreForfait::TEMPS,
                        DETAIL_HOSTILE),
            partieJouee("c@1", "e@1", 4, "2026-05-03T09:00:00Z"),
            partieJouee("e@1", "a@2", 5, "2026-05-04T09:00:00Z", 0, GenreForfait::PLANTAGE,
                        "erreur de segmentation"),
            partieJouee("a@2", "b@1", 6, "2026-05-05T23:59:59Z")};
}

void ajouterParties(Arene &arene, const std::vector<Partie> &parties) {
    {
        // The inner block closes the stream, so the lines are written out before the import reads
        // the file.
        std::ofstream f(arene.dossier + "/parties.jsonl", std::ios::app);
        for (const Partie &p : parties) f << versJson(p) << '\n';
    }
    Base base;
    ok(ouvrirBase(arene.dossier, base));
    int importees = 0;
    ok(importerParties(base, arene.dossier, "parties.jsonl", importees));
    // Only the games just appended may count, even when the file already held others.
    if (importees != int(parties.size())) throw std::runtime_error("parties non importées");
    arene.parties.insert(arene.parties.end(), parties.begin(), parties.end());
}

void preparer(const std::string &nom, Arene &arene) {
    arene.dossier = dossierNeuf(nom);
    Base base;
    ok(ouvrirBase(arene.dossier, base));
    ok(nouveauJetonOrganisateur(base, arene.organisateur));
    ok(creerAuteur(base, "alice", arene.alice));
    ok(creerAuteur(base, "bob", arene.bob));
    arene.idAlice = auteurDuJeton(base, arene.alice);
    arene.idBob = auteurDuJeton(base, arene.bob);
    version(base, "a", arene.idAlice, PRETE);
    version(base, "a", arene.idAlice, PRETE);
    version(base, "b", arene.idBob, PRETE);
    version(base, "c", 0, PRETE);
    // Added as still to be checked, then refused, as it is marquerVersion that takes the message.
    const Version c2 = version(base, "c", 0, A_VERIFIER);
    ok(marquerVersion(base, c2.id, REFUSEE, MESSAGE_HOSTILE));
    version(base, "e", 0, PRETE);
    // Only these three versions get a rating: a@2 1550, b@1 1480.25 and c@1 the default 1500 with
    // a deviation of 60.
    ok(executerSql(base, "INSERT INTO notes(version, elo, ecart, parties, points) SELECT id, "
                         "CASE nom WHEN 'a@2' THEN 1550 WHEN 'b@1' THEN 1480.25 ELSE 1500 END, "
                         "CASE nom WHEN 'a@2' THEN 40 WHEN 'b@1' THEN 50 ELSE 60 END, 0, 0 FROM "
                         "versions WHERE nom IN ('a@2', 'b@1', 'c@1')"));
    ajouterParties(arene, partiesDeBase());
    // Withdrawn last, once the games of e@1 are imported.
    ok(retirerJoueur(base, "e"));
}

} // namespace arene_essai
