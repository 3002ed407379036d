/*
 * Turns the state of the database into orders for workers, and their answers into records, ratings
 * and verdicts. The orders come from lists that relire loaded; a game that comes back is only
 * appended to the record file and flagged. The rest waits for veiller: mettreAJour imports the
 * lines, rewrites the games under way, fits the ratings and judges the gauntlet, each step only if
 * its flag asks for it. relire must follow, so that the next pairing is chosen on the new state.
 */
#include "arene/guide.h"

#include "arene/atelier.h"
#include "arene/depot.h"
#include "arene/importation.h"
#include "arene/notes.h"
#include "commun/horodatage.h"
#include "langue.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace arbitre {

using json = nlohmann::json;

// Clears and refills the lists, so a pointer obtained from version() must not be kept across this
// call. A query that fails is reported and the arena goes on with what was read.
void Guide::relire() {
    enJeu.clear();
    aVerifier.clear();
    if (Erreur e = versionsEnJeu(base, enJeu)) avertir(e.raison);
    if (Erreur e = versionsAVerifier(base, aVerifier)) avertir(e.raison);
    notes.clear();
    if (Erreur e = lireNotes(base, notes)) avertir(e.raison);
    if (Erreur e = gauntletEnCours(base, gauntlet)) avertir(e.raison);
    toutes.clear();
    // version() falls back on this full list for a gauntlet's players that enJeu lacks.
    if (gauntlet)
        if (Erreur e = lireVersions(base, toutes)) avertir(e.raison);
}

const Version *Guide::version(int64_t id) const {
    for (const std::vector<Version> *liste : {&enJeu, &toutes})
        for (const Version &v : *liste)
            if (v.id == id) return &v;
    return nullptr;
}

std::optional<Paire> Guide::paireDuGauntlet() {
    // A gauntlet whose candidate, or whose whole set, cannot start is abandoned; it waits for
    // versions still to be checked.
    auto etat = [&](int64_t id) {
        // An id found in neither list counts as refused, so a gauntlet does not wait for a version
        // that is unknown.
        const Version *v = version(id);
        return v ? v->etat : std::string(REFUSEE);
    };
    bool attente = etat(gauntlet->candidat) == A_VERIFIER, unAdversaire = false;
    for (int64_t a : gauntlet->adversaires) {
        attente = attente || etat(a) == A_VERIFIER;
        unAdversaire = unAdversaire || etat(a) == PRETE;
    }
    // With a ready candidate, one opponent refused and one still to be checked, no pairing is
    // given but the gauntlet stays; if the check refuses the second too, attente is false and the
    // gauntlet is abandoned.
    if (etat(gauntlet->candidat) == REFUSEE || !unAdversaire) {
        if (!attente) abandonner();
        return std::nullopt;
    }
    std::vector<int> contre, adversaires;
    if (Erreur e = partiesContre(base, *gauntlet, contre)) {
        avertir(e.raison);
        return std::nullopt;
    }
    std::vector<int> prets;
    // contre runs parallel to gauntlet->adversaires, so both are filtered by the same k: each
    // count in prets must stay at the place of its opponent in adversaires.
    for (size_t k = 0; k < gauntlet->adversaires.size(); ++k)
        if (etat(gauntlet->adversaires[k]) == PRETE) {
            adversaires.push_back(int(gauntlet->adversaires[k]));
            prets.push_back(contre[k]);
        }
    return paireDeGauntlet(int(gauntlet->candidat), adversaires, prets);
}

void Guide::abandonner() {
    Requete r(base, "UPDATE gauntlets SET verdict = 'abandonne' WHERE id = ?");
    if (Erreur e = r.lier(1, gauntlet->id).executer()) avertir(e.raison);
    const Version *candidat = version(gauntlet->candidat);
    printf(_("Gauntlet %lld of %s abandoned: the candidate, or each of its opponents, cannot "
             "play.\n"),
           (long long)gauntlet->id, candidat ? candidat->nom.c_str() : "?");
    fflush(stdout);
    // Comes last, since the lines above still read the gauntlet. With it empty, the next call of
    // choisir goes back to the league's matchmaking.
    gauntlet.reset();
}

int64_t Guide::prendreNumeros(int64_t combien) {
    constexpr int64_t BLOC = 1000;
    // The database keeps the end of the reserved block, not the last number used. With no stored
    // value, a request for 2 writes 1002 and returns 0; pairs then need no write until
    // numeroSuivant reaches 1002. After a restart numbering resumes at 1002, and the unused rest
    // of the block is skipped.
    if (numeroSuivant < 0 || numeroSuivant + combien > numeroReserve) {
        Requete lue(base, "SELECT valeur FROM reglages WHERE cle = 'prochaine_partie'");
        const int64_t garde =
            lue.ligne() ? std::max(0LL, strtoll(lue.texte(0).c_str(), nullptr, 10)) : 0;
        // The stored value can lag behind if an earlier write failed; taking the larger keeps the
        // count from going back.
        numeroSuivant = std::max(numeroSuivant, garde);
        numeroReserve = numeroSuivant + combien + BLOC;
        Requete ecrite(base, "INSERT OR REPLACE INTO reglages(cle, valeur) VALUES "
                             "('prochaine_partie', ?)");
        if (Erreur e = ecrite.lier(1, std::to_string(numeroReserve)).executer()) avertir(e.raison);
    }
    const int64_t n = numeroSuivant;
    numeroSuivant += combien;
    return n;
}

Guichet::Reponse Guide::prochaine(size_t &i, std::string &ordre) {
    if (fini) return FINI;
    // The insert succeeds once per id, so a version already with a worker is passed over although
    // it is still in aVerifier. perdue erases the id, which lets the check be handed out again.
    for (const Version &v : aVerifier)
        if (enVerification.insert(v.id).second) {
            i = VERIFICATION + size_t(v.id);
            ordre = ordreDeVerification(v.config);
            return PARTIE;
        }
    if (file.empty() && !choisir()) return PAS_ENCORE;
    const Prevue p = file.front();
    file.pop_front();
    i = p.numero;
    ordre = p.ordre;
    enCours.emplace(p.numero, p).first->second.debut = horodatage();
    enCoursChange = true;
    return PARTIE;
}

bool Guide::choisir() {
    std::vector<Candidat> candidats;
    for (const Version &v : enJeu) {
        const auto n = notes.find(v.id);
        candidats.push_back(
            {int(v.id), n != notes.end() ? n->second : Note{0, ECART_A_PRIORI, 0, 0}});
    }
    ReglesAppariement regles;
    regles.borneEcart = o.borneEcart;
    const std::optional<Paire> paire =
        gauntlet ? paireDuGauntlet() : choisirPaire(candidats, regles, alea);
    if (!paire) return false;
    const Version *a = version(paire->a), *b = version(paire->b);
    if (!a || !b) return false;
    const int64_t n = prendreNumeros(2);
    for (int k = 0; k < 2; ++k) {
        const Version &jaune = k == 0 ? *a : *b, &rouge = k == 0 ? *b : *a;
        // Both orders carry the same n while the games are numbered n and n + 1: with n = 40, a
        // plays yellow in game 40 and b in game 41. Ids and orders are copied, so the second one
        // outlives a relire that comes before it is handed out.
        file.push_back(
            {size_t(n + k), ordreDePartie(jaune.config, rouge.config, n), jaune.id, rouge.id, ""});
    }
    return true;
}

bool Guide::recu(size_t i, const std::string &ligne) {
    if (i >= VERIFICATION) {
        const int64_t id = int64_t(i - VERIFICATION);
        const nlohmann::json j = nlohmann::json::parse(ligne, nullptr, false);
        enVerification.erase(id);
        // The parse is told not to throw: text that is not JSON gives a value that is no object.
        // Such an answer, or one without both strings, marks the version REFUSEE.
        const bool lu = j.is_object() && j.value("etat", json()).is_string() &&
                        j.value("message", json()).is_string();
        if (Erreur e = marquerVersion(base, id, lu ? j["etat"].get<std::string>() : REFUSEE,
                                      lu ? j["message"].get<std::string>() : _("unreadable check")))
            avertir(e.raison);
        // Read again at once: with its id gone from enVerification, a version still listed in
        // aVerifier would be handed out for another check.
        relire();
        return true;
    }
    // The erase stands first because || would skip it when enCoursChange is already true.
    enCoursChange = enCours.erase(i) > 0 || enCoursChange;
    if (Erreur e = ecrireLigne(registre, ligne)) {
        avertir(e.raison);
        return false;
    }
    // Imported at the next wake, with every game recorded meanwhile, in one transaction.
    aImporter = true;
    ++recues;
    if (o.partiesMax && recues >= o.partiesMax) fini = true;
    return true;
}

void Guide::refusee(size_t i, const std::string &raison) {
    enCoursChange = enCours.erase(i) > 0 || enCoursChange;
    avertir(raison);
}

void Guide::perdue(size_t i) {
    if (i >= VERIFICATION) {
        enVerification.erase(int64_t(i - VERIFICATION));
        return;
    }
    enCoursChange = enCours.erase(i) > 0 || enCoursChange;
    avertir(langue::formater(_("game %zu lost with its worker"), i));
}

namespace {

// What the page does with an upload: the files stored in a folder of their own, then a new
// version of the player, to be checked (and compiled) by a worker before it plays. A version
// refused (another author's player) leaves no file behind.
Erreur deposerVersion(const std::string &dossier, const std::string &nomJoueur,
                      const std::string &nomFichier, std::string_view contenu, int64_t auteur,
                      std::string &reponse) {
    Joueur config;
    if (Erreur e = deposer(dossier, nomJoueur, nomFichier, contenu, config)) return e;
    Base base;
    Version v;
    Erreur e = ouvrirBase(dossier, base);
    if (!e) e = ajouterVersion(base, nomJoueur, auteur, config, A_VERIFIER, v);
    // The files are stored before the version exists, so a failure of either database step takes
    // them away again. The caller gets the first error; a failed removal is only a warning.
    if (e) {
        if (Erreur r = retirerDepot(dossier, config)) avertir(r.raison);
        return e;
    }
    reponse = langue::formater(_("Version %s received: it will play once checked (compiled if "
                                 "need be, then started once)."),
                               v.nom.c_str());
    return {};
}

} // namespace

void Guide::demarre() {
    if (o.sansPage) return;
    ActionsArene actions;
    actions.deposer = [dossier = o.dossier](const std::string &nomJoueur,
                                            const std::string &nomFichier, std::string_view contenu,
                                            int64_t auteur, std::string &reponse) {
        return deposerVersion(dossier, nomJoueur, nomFichier, contenu, auteur, reponse);
    };
    std::string url;
    if ((erreur = ouvrirPageArene(o.dossier, o.ecouter, actions, page, url))) {
        // Makes prochaine answer FINI from the first request, while erreur keeps the reason.
        fini = true;
        return;
    }
    printf(_("The arena's page: %s\n"), url.c_str());
    fflush(stdout);
}

// The order of the steps matters: the import raises aRefaire, the ratings are then fitted with the
// new games, and the gauntlet is judged last.
void Guide::mettreAJour() {
    if (aImporter) {
        int importees = 0;
        const Erreur e = importerParties(base, o.dossier, PARTIES_ARENE, importees);
        if (e) avertir(e.raison);
        importManque = bool(e);
        aRefaire = aRefaire || importees > 0;
        // Lowered even after a failure, so the next try waits for another recorded game. That
        // import takes the missed lines too, as a failed one does not move the file's mark.
        aImporter = false;
    }
    if (enCoursChange) {
        Transaction t(base);
        Erreur e = t.erreur();
        // The table is replaced whole, and committed only if every insert succeeded. As
        // enCoursChange starts true, the first wake also clears the rows an earlier run left.
        if (!e) e = executerSql(base, "DELETE FROM en_cours");
        for (const auto &[numero, p] : enCours) {
            if (e) break;
            Requete r(base,
                      "INSERT INTO en_cours(numero, jaune, rouge, debut) VALUES (?, ?, ?, ?)");
            e = r.lier(1, int64_t(numero))
                    .lier(2, p.jaune)
                    .lier(3, p.rouge)
                    .lier(4, p.debut)
                    .executer();
        }
        if (!e) e = t.valider();
        if (e) avertir(e.raison);
        enCoursChange = false;
    }
    if (aRefaire) {
        if (Erreur e = recalculerNotes(base)) avertir(e.raison);
        if (gauntlet) juger();
        aRefaire = false;
    }
}

void Guide::veiller() {
    mettreAJour();
    relire();
}

void Guide::juger() {
    std::string ligne;
    if (Erreur e = jugerGauntlet(base, o.dossier, *gauntlet, ligne)) {
        avertir(e.raison);
        return;
    }
    // Without a verdict the gauntlet simply goes on. A decided one is not removed here: the relire
    // that follows in veiller reads which gauntlet runs now.
    if (gauntlet->verdict.empty()) return;
    const Version *candidat = version(gauntlet->candidat);
    printf(_("Gauntlet %lld of %s: %s accepted. %s\n"), (long long)gauntlet->id,
           candidat ? candidat->nom.c_str() : "?", gauntlet->verdict.c_str(), ligne.c_str());
    fflush(stdout);
}

} // namespace arbitre
