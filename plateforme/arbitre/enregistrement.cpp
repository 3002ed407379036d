/*
 * Converts a game to one JSON line and back, and appends and reads files of such lines. versJson
 * and depuisJson must agree on the keys and on the order inside each pair, since one reads what
 * the other writes. While parsing, the helpers throw on a bad value and depuisJson catches, so
 * callers only see an Erreur, to which lireParties adds the file and the line. Whole numbers bound
 * for smaller types are checked against a range before they are narrowed.
 */
#include "enregistrement.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <nlohmann/json.hpp>
#include <unistd.h>

namespace arbitre {

using nlohmann::json;

// Any value other than the two colours is named as a draw.
const char *nomResultat(int resultat) {
    return resultat == JAUNE ? "jaune" : resultat == ROUGE ? "rouge" : "nulle";
}

namespace {

// A whole number of the record within [min, max]; anything else (a fraction, a number out of
// range, text) makes the record invalid rather than being converted.
int64_t entier(const json &j, int64_t min, int64_t max) {
    if (!j.is_number_integer()) throw std::runtime_error("nombre entier attendu : " + j.dump());
    // An unsigned value above INT64_MAX would turn negative if read as int64_t:
    // 18446744073709551615 would become -1, which the range of a refused index admits. Held at
    // INT64_MAX, it exceeds every maximum the callers pass and is refused.
    const int64_t n = j.is_number_unsigned() && j.get<uint64_t>() > uint64_t(INT64_MAX)
                          ? INT64_MAX
                          : j.get<int64_t>();
    if (n < min || n > max) throw std::runtime_error("nombre hors limites : " + j.dump());
    return n;
}

// "jaune" or "rouge" (and "nulle" where a draw is allowed); any other word is refused.
uint8_t couleurDe(const json &j, bool nulleAdmise = false) {
    const std::string mot = j.get<std::string>();
    if (mot == "jaune") return JAUNE;
    if (mot == "rouge") return ROUGE;
    if (nulleAdmise && mot == "nulle") return VIDE;
    throw std::runtime_error("couleur inconnue : " + mot);
}

json positionVersJson(const Position &p) {
    json colonnes = json::array();
    // Each cell is a pair, height then top, and its place in the array is its column number;
    // positionDepuisJson relies on both orders.
    for (const Colonne &c : p.colonnes) colonnes.push_back({c.hauteur, c.sommet});
    return {{"tour", nomCouleur(p.tour)}, {"colonnes", colonnes}};
}

Position positionDepuisJson(const json &j) {
    Position p{};
    p.tour = couleurDe(j.at("tour"));
    const json &colonnes = j.at("colonnes");
    if (!colonnes.is_array() || colonnes.size() != NB_COLONNES)
        throw std::runtime_error("la position doit avoir 48 cases");
    for (int i = 0; i < NB_COLONNES; ++i) {
        // at() throws when the cell is not an array or is too short, so a malformed cell also ends
        // as an error of depuisJson.
        const int64_t h = entier(colonnes[size_t(i)].at(0), 0, HAUTEUR_MAX),
                      s = entier(colonnes[size_t(i)].at(1), VIDE, ROUGE);
        // Height and top must agree: a height of 0 goes with VIDE and any other height with a
        // colour, so a cell of height 2 without a top is refused.
        if (h < 0 || h > HAUTEUR_MAX || s < VIDE || s > ROUGE || (h == 0) != (s == VIDE))
            throw std::runtime_error("case " + std::to_string(i) + " invalide");
        p.colonnes[i] = Colonne{uint8_t(h), uint8_t(s)};
    }
    return p;
}

Coup coupDepuisJson(const json &j) {
    const int64_t o = entier(j.at(0), 0, NB_COLONNES - 1), d = entier(j.at(1), 0, NB_COLONNES - 1);
    if (o < 0 || o >= NB_COLONNES || d < 0 || d >= NB_COLONNES)
        throw std::runtime_error("case hors du plateau");
    return Coup{uint8_t(o), uint8_t(d)};
}

} // namespace

std::string versJson(const Partie &p) {
    json coups = json::array();
    for (const CoupJoue &c : p.coups) {
        json coup = {{"joueur", nomCouleur(c.couleur)},
                     {"indice", c.indice},
                     {"coup", {c.coup.origine, c.coup.destination}}};
        // Written only when true; depuisJson takes its absence as false.
        if (c.hasard) coup["hasard"] = true;
        coups.push_back(coup);
    }
    json refus = json::array();
    for (const RefusNote &r : p.refus)
        refus.push_back({{"coup", r.coup},
                         {"joueur", nomCouleur(r.couleur)},
                         {"essai", r.essai},
                         {"indice", r.indice},
                         {"raison", r.raison}});
    json ouverture = json::array();
    for (const Coup &c : p.ouverture) ouverture.push_back({c.origine, c.destination});
    // Without a forfeit the key is still written, as null, because depuisJson looks it up with
    // at(), which throws when a key is missing.
    json forfait = nullptr;
    if (p.forfait.couleur != VIDE)
        forfait = {{"joueur", nomCouleur(p.forfait.couleur)},
                   {"genre", p.forfait.genre},
                   {"detail", p.forfait.detail}};
    json j = {
        {"version", 1},
        {"jaune", p.jaune},
        {"rouge", p.rouge},
        {"graine", p.graine},
        {"depart", positionVersJson(p.depart)},
        {"ouverture", ouverture},
        {"coups", coups},
        {"refus", refus},
        {"forfait", forfait},
        {"score",
         {{"jaunes", p.score.nbJaunes},
          {"jaunes5", p.score.nbJaunes5},
          {"rouges", p.score.nbRouges},
          {"rouges5", p.score.nbRouges5}}},
        {"resultat", nomResultat(p.resultat)},
        {"temps", {{"jaune", p.temps[JAUNE]}, {"rouge", p.temps[ROUGE]}}},
    };
    // Written only where they say something, so that older records read the same.
    if (p.essais != 3) j["essais"] = p.essais;
    json coupees = json::array();
    for (uint8_t c : {uint8_t(JAUNE), uint8_t(ROUGE)})
        if (p.sortieCoupee[c]) coupees.push_back(nomCouleur(c));
    if (!coupees.empty()) j["sortie_coupee"] = coupees;
    // Invalid UTF-8 in a name or a message is replaced rather than failing the record.
    return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

// p is left untouched until the version is accepted, then reset, so nothing of an earlier game
// remains in it. A failure after that leaves it partly filled: use p only when the returned Erreur
// is empty.
Erreur depuisJson(const std::string &ligne, Partie &p) {
    try {
        const json j = json::parse(ligne);
        if (entier(j.at("version"), 0, INT32_MAX) != 1)
            throw std::runtime_error("version inconnue");
        p = Partie{};
        p.jaune = j.at("jaune").get<std::string>();
        p.rouge = j.at("rouge").get<std::string>();
        // A record without a seed reads as seed 0, whereas the names, the start and the moves are
        // required.
        p.graine = j.value("graine", uint64_t(0));
        p.depart = positionDepuisJson(j.at("depart"));
        for (const json &c : j.at("ouverture")) p.ouverture.push_back(coupDepuisJson(c));
        for (const json &c : j.at("coups")) {
            const uint8_t couleur = couleurDe(c.at("joueur"));
            p.coups.push_back({couleur, int32_t(entier(c.at("indice"), 0, MAX_COUPS - 1)),
                               coupDepuisJson(c.at("coup")), c.value("hasard", false)});
        }
        // The refused index may be any 32-bit number, unlike that of a played move: it is what the
        // player answered, or -1 when it chose nothing.
        for (const json &r : j.at("refus"))
            p.refus.push_back({int(entier(r.at("coup"), 1, INT32_MAX)), couleurDe(r.at("joueur")),
                               int(entier(r.at("essai"), 1, 255)),
                               int32_t(entier(r.at("indice"), INT32_MIN, INT32_MAX)),
                               r.at("raison").get<std::string>()});
        const json &f = j.at("forfait");
        if (!f.is_null())
            p.forfait = {couleurDe(f.at("joueur")), f.at("genre").get<std::string>(),
                         f.at("detail").get<std::string>()};
        const json &s = j.at("score");
        // No count can exceed the number of columns, and that bound is checked before the cast to
        // uint8_t, which would otherwise wrap 256 to 0.
        auto compte = [&](const char *cle) { return uint8_t(entier(s.at(cle), 0, NB_COLONNES)); };
        p.score = Score{compte("jaunes"), compte("jaunes5"), compte("rouges"), compte("rouges5")};
        // The result is the one place where "nulle" is accepted; it is stored as VIDE.
        p.resultat = couleurDe(j.at("resultat"), true);
        p.temps[JAUNE] = j.at("temps").at("jaune").get<double>();
        p.temps[ROUGE] = j.at("temps").at("rouge").get<double>();
        // Both optional keys keep the value that Partie{} gave them when they are absent.
        if (j.contains("essais")) p.essais = int(entier(j.at("essais"), 1, 255));
        if (j.contains("sortie_coupee"))
            for (const json &c : j.at("sortie_coupee")) p.sortieCoupee[couleurDe(c)] = true;
        return {};
    } catch (const std::exception &e) {
        return echec(e.what());
    }
}

// O_APPEND places the write at the current end of the file, even when another process has appended
// since the open. The newline goes into the same buffer so that one write carries both. A short
// write is reported as an error and not continued by a second one.
Erreur ajouterLigne(const std::string &fichier, const std::string &ligne) {
    const int fd = open(fichier.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return echec(fichier + " : " + strerror(errno));
    const std::string texte = ligne + "\n";
    const ssize_t n = write(fd, texte.data(), texte.size());
    // Kept before close, which may change errno.
    const int e = errno;
    close(fd);
    if (n != ssize_t(texte.size()))
        return echec(fichier + " : " + (n < 0 ? strerror(e) : "écriture incomplète"));
    return {};
}

// Reads every record of one file into parties. Blank lines are passed over. Any other line that is
// not a record means a damaged file (the referee writes each record whole, in one write): standings
// that silently left games out would mislead, so the whole command stops on it, naming the file and
// the line.
Erreur lireParties(const std::string &fichier, std::vector<Partie> &parties) {
    FILE *f = fopen(fichier.c_str(), "r");
    if (f == nullptr) return echec(fichier + " : " + strerror(errno));
    char *tampon = nullptr;
    size_t taille = 0;
    // Counts blank lines too, so the number in an error is the one a text editor shows.
    long numero = 0;
    Erreur erreur;
    // getline reuses and enlarges one buffer, which is why it is freed once, after the loop. The
    // first error stops the reading; the games read before it stay in parties.
    for (ssize_t n; !erreur && (n = getline(&tampon, &taille, f)) >= 0;) {
        ++numero;
        std::string ligne(tampon, size_t(n));
        // The last line may lack its newline, so it is removed only when present.
        if (!ligne.empty() && ligne.back() == '\n') ligne.pop_back();
        if (ligne.empty()) continue;
        Partie p;
        if (const Erreur e = depuisJson(ligne, p)) {
            erreur = echec(fichier + ", ligne " + std::to_string(numero) +
                           " : enregistrement invalide : " + e.raison);
        } else {
            parties.push_back(std::move(p));
        }
    }
    // getline returns -1 both at the end of the file and on a failed read; ferror tells them
    // apart.
    if (!erreur && ferror(f)) erreur = echec(fichier + " : " + strerror(errno));
    free(tampon);
    fclose(f);
    return erreur;
}

// Gives the lines as they stand, without parsing them, so a damaged record is not noticed here.
// Empty lines are left out, and the others are added after what lignes already holds.
Erreur lireLignes(const std::string &fichier, std::vector<std::string> &lignes) {
    std::ifstream f(fichier);
    if (!f) return echec(fichier + " : " + strerror(errno));
    std::string ligne;
    while (std::getline(f, ligne))
        if (!ligne.empty()) lignes.push_back(ligne);
    return {};
}

} // namespace arbitre
