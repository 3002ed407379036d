/*
 * Turns the arena's orders into text and carries them out in a worker. The arena writes an order
 * with ordreDePartie or ordreDeVerification; Atelier::jouer parses it back, then either checks the
 * version or makes both players known to its team and has places play the game. An order carries
 * the full configuration of its players, so a worker can play versions added after it started.
 */
#include "arene/atelier.h"

#include "arene/depot.h"
#include "langue.h"
#include "plateau.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <sys/stat.h>

namespace arbitre {

namespace {

using json = nlohmann::json;

json joueurEnJson(const Joueur &j) {
    return {{"nom", j.nom},
            {"programme", j.programme},
            {"arguments", j.arguments},
            {"dossier", j.dossier}};
}

// Absent keys give empty fields, and a value that is not an object gives an empty player.
Joueur joueurDeJson(const json &j) {
    Joueur joueur;
    if (!j.is_object()) return joueur;
    joueur.nom = j.value("nom", "");
    joueur.programme = j.value("programme", "");
    joueur.arguments = j.value("arguments", std::vector<std::string>{});
    joueur.dossier = j.value("dossier", "");
    return joueur;
}

} // namespace

std::string ordreDePartie(const Joueur &jaune, const Joueur &rouge, int64_t ouverture) {
    return json{
        {"jaune", joueurEnJson(jaune)}, {"rouge", joueurEnJson(rouge)}, {"ouverture", ouverture}}
        .dump();
}

std::string ordreDeVerification(const Joueur &version) {
    return json{{"verifier", joueurEnJson(version)}}.dump();
}

// With a suite of 3 openings, k = 7 gives index 1, the second. Otherwise the same seed and k draw
// the same opening again; the modulo keeps k within an int.
Ouverture ouvertureNumero(const OptionsTournoi &o, const Suite &suite, int64_t k) {
    if (!suite.ouvertures.empty()) return suite.ouvertures[size_t(k) % suite.ouvertures.size()];
    return {plateau::POSITION_DEPART, tirerOuverture(o.graine, int(k % 1000000000), o.plis)};
}

std::string journauxDe(const std::string &dossierArene) {
    const std::string dossier = dossierArene + "/journaux";
    if (mkdir(dossier.c_str(), 0755) != 0 && errno != EEXIST) return "";
    return dossier;
}

// places is built from o, aucun and aucune, so it must stay declared after them.
Atelier::Atelier(const OptionsTournoi &jeu, const Suite &suite)
    : o(jeu), suite(suite), places(o, aucun, aucune) {
    places.gardesMax = SIEGES_GARDES;
}

// Names are enough to compare, since a version's name is never reused for another program.
void Atelier::connaitre(const Joueur &joueur) {
    for (const Joueur &j : o.equipe)
        if (j.nom == joueur.nom) return;
    Joueur prepare = joueur;
    // A program gone since its check cannot be started: its game is lost at the start.
    (void)preparerJoueur(prepare);
    o.equipe.push_back(prepare);
}

// Parsing without exceptions turns bad text into a non-object, answered by a message starting with
// "!".
std::string Atelier::jouer(size_t i, const std::string &texte, int interruption) {
    const json ordre = json::parse(texte, nullptr, false);
    if (!ordre.is_object())
        return "!" + langue::formater(_("unreadable order: %s"), texte.substr(0, 200).c_str());
    if (ordre.contains("verifier")) {
        std::string message;
        const std::string etat =
            verifierDepot(joueurDeJson(ordre["verifier"]), o.limites, o.bacASable, message);
        return json{{"etat", etat}, {"message", message}}.dump();
    }
    const Joueur jaune = joueurDeJson(ordre.value("jaune", json())),
                 rouge = joueurDeJson(ordre.value("rouge", json()));
    connaitre(jaune);
    connaitre(rouge);
    // Index 0 stays empty because colours count from 1: yellow 1, red 2.
    const Rencontre r{
        int(i % 1000000000), {"", jaune.nom, rouge.nom}, {"", jaune.programme, rouge.programme}, 0};
    const int64_t k = ordre.value("ouverture", int64_t(0));
    return places.jouerRencontre(r, ouvertureNumero(o, suite, k), interruption);
}

} // namespace arbitre
