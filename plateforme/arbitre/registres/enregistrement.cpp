/*
 * Converts games and tournament settings to one line of JSON each, and back. versJson and
 * reglagesVersJson write; lireLigne reads both kinds and tells them apart by the key tournoi. The
 * small readers throw on a bad value, and lireLigne turns what they throw into an Erreur. Only the
 * form of a record and the range of its values are judged here, not whether the moves are legal. A
 * key added to a writer needs its counterpart in the reader, optional there if older lines lack
 * it.
 */
#include "registres/enregistrement.h"

#include "commun/horodatage.h"
#include "commun/texte.h"
#include "langue.h"
#include "registres/evaluation.h"

#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace arbitre {

using nlohmann::json;

// Any value other than JAUNE and ROUGE is written as a draw, the word couleurDe can read back as
// VIDE.
const char *nomResultat(int resultat) {
    return resultat == JAUNE ? "jaune" : resultat == ROUGE ? "rouge" : "nulle";
}

namespace {

// A whole number of the record within [min, max]; anything else (a fraction, a number out of
// range, text) makes the record invalid rather than being converted.
int64_t entier(const json &j, int64_t min, int64_t max) {
    // 1.0 is refused too, since the parser stores it as a floating-point number.
    if (!j.is_number_integer())
        throw std::runtime_error(
            langue::formater(_("whole number expected: %s"), extrait(j.dump()).c_str()));
    // An unsigned value above INT64_MAX could not be held by an int64_t, so it is capped first:
    // 18446744073709551615 becomes INT64_MAX and then fails a range such as 1 to 255.
    const int64_t n = j.is_number_unsigned() && j.get<uint64_t>() > uint64_t(INT64_MAX)
                          ? INT64_MAX
                          : j.get<int64_t>();
    if (n < min || n > max)
        throw std::runtime_error(
            langue::formater(_("number out of range: %s"), extrait(j.dump()).c_str()));
    return n;
}

// "jaune" or "rouge" (and "nulle" where a draw is allowed); any other word is refused.
uint8_t couleurDe(const json &j, bool nulleAdmise = false) {
    // get throws when the value is not a string, so the record is refused just as for an unknown
    // word.
    const std::string mot = j.get<std::string>();
    if (mot == "jaune") return JAUNE;
    if (mot == "rouge") return ROUGE;
    if (nulleAdmise && mot == "nulle") return VIDE;
    throw std::runtime_error(langue::formater(_("unknown colour: %s"), extrait(mot).c_str()));
}

// A name or a text, kept exactly: as a JSON string when it is UTF-8, else as its bytes in
// hexadecimal ({"octets": "2f..."}), since JSON strings hold only UTF-8.
json texteVersJson(const std::string &texte) {
    if (utf8Valide(texte)) return texte;
    std::string hex;
    // The bytes are taken as unsigned so that the shift gives an index from 0 to 15: byte 0xE9
    // gives 14 and 9, written e9.
    for (unsigned char c : texte) {
        const char chiffres[] = "0123456789abcdef";
        hex += chiffres[c >> 4];
        hex += chiffres[c & 15];
    }
    return {{"octets", hex}};
}

// Undoes texteVersJson: a JSON string is taken as it is, otherwise the key octets must hold pairs
// of digits from 0-9 and a-f. Capitals are refused; the writer makes none. The pair e9 gives 14 *
// 16 + 9 = 233, the byte 0xE9.
std::string texteDepuisJson(const json &j) {
    if (j.is_string()) return j.get<std::string>();
    const std::string hex = j.at("octets").get<std::string>();
    if (hex.size() % 2) throw std::runtime_error(_("invalid bytes"));
    std::string texte;
    for (size_t i = 0; i < hex.size(); i += 2) {
        const auto chiffre = [&](char c) {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            throw std::runtime_error(_("invalid bytes"));
        };
        texte += char(chiffre(hex[i]) * 16 + chiffre(hex[i + 1]));
    }
    return texte;
}

// A record is a few levels deep; anything deeper is refused as it is read, before it could
// exhaust the stack of whatever walks it.
constexpr int PROFONDEUR_MAX = 8;

// The parser calls the function at each event with the current depth: throwing from it stops the
// parse at once, and returning true keeps the value. Malformed text throws json::parse_error
// instead, which lireLigne reports with its place.
json lire(const std::string &ligne) {
    return json::parse(ligne, [](int profondeur, json::parse_event_t, json &) {
        if (profondeur > PROFONDEUR_MAX) throw std::runtime_error(_("values nested too deep"));
        return true;
    });
}

// Each cell becomes a pair, height then top, at its own index; positionDepuisJson relies on both
// orders.
json positionVersJson(const Position &p) {
    json colonnes = json::array();
    for (const Colonne &c : p.colonnes) colonnes.push_back({c.hauteur, c.sommet});
    return {{"tour", nomCouleur(p.tour)}, {"colonnes", colonnes}};
}

Position positionDepuisJson(const json &j) {
    Position p{};
    p.tour = couleurDe(j.at("tour"));
    const json &colonnes = j.at("colonnes");
    // Tested before the loop, which reads exactly NB_COLONNES entries; a longer array is refused
    // rather than cut.
    if (!colonnes.is_array() || colonnes.size() != NB_COLONNES)
        throw std::runtime_error(_("the position must have 48 cells"));
    for (int i = 0; i < NB_COLONNES; ++i) {
        const int64_t h = entier(colonnes[size_t(i)].at(0), 0, HAUTEUR_MAX),
                      s = entier(colonnes[size_t(i)].at(1), VIDE, ROUGE);
        // A cell is empty in both numbers or in neither: height 0 with a coloured top is refused,
        // and so is height 2 with VIDE on top.
        if (h < 0 || h > HAUTEUR_MAX || s < VIDE || s > ROUGE || (h == 0) != (s == VIDE))
            throw std::runtime_error(langue::formater(_("invalid cell %d"), i));
        p.colonnes[i] = Colonne{uint8_t(h), uint8_t(s)};
    }
    return p;
}

// Checks that both cells are on the board, not that the move is legal; at throws when one of the
// two numbers is missing.
Coup coupDepuisJson(const json &j) {
    const int64_t o = entier(j.at(0), 0, NB_COLONNES - 1), d = entier(j.at(1), 0, NB_COLONNES - 1);
    if (o < 0 || o >= NB_COLONNES || d < 0 || d >= NB_COLONNES)
        throw std::runtime_error(_("cell off the board"));
    return Coup{uint8_t(o), uint8_t(d)};
}

} // namespace

// Builds the game as one JSON object, then dumps it without line breaks. In the brace lists, a
// list made only of pairs that start with a string becomes an object and any other becomes an
// array, so a move from 3 to 9 is written [3,9].
std::string versJson(const Partie &p) {
    json coups = json::array();
    for (const CoupJoue &c : p.coups) {
        json coup = {{"joueur", nomCouleur(c.couleur)},
                     {"indice", c.indice},
                     {"coup", {c.coup.origine, c.coup.destination}}};
        // Left out when false: the reader takes a missing key as false.
        if (c.hasard) coup["hasard"] = true;
        // For example 1.23456 becomes 1234.56, is rounded to 1235 and written as 1.235.
        coup["duree"] = std::round(c.duree * 1000) / 1000; // to the millisecond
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
    // null marks a game without a forfeit. The key is written in both cases, because the reader
    // requires it.
    json forfait = nullptr;
    if (p.forfait.couleur != VIDE)
        forfait = {{"joueur", nomCouleur(p.forfait.couleur)},
                   {"genre", p.forfait.mot()},
                   {"detail", p.forfait.detail}};
    json j = {
        {"version", 1},
        {"jaune", texteVersJson(p.jaune)},
        {"rouge", texteVersJson(p.rouge)},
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
    // Only a colour with an active time control gets a key, so one player may have one and the
    // other none.
    if (p.cadence[JAUNE].active() || p.cadence[ROUGE].active()) {
        json cadence = json::object();
        for (uint8_t c : {uint8_t(JAUNE), uint8_t(ROUGE)})
            if (p.cadence[c].active()) cadence[nomCouleur(c)] = ecrireCadence(p.cadence[c]);
        j["cadence"] = cadence;
    }
    // Lists the colours whose flag is set; with neither set, the key is left out.
    json coupees = json::array();
    for (uint8_t c : {uint8_t(JAUNE), uint8_t(ROUGE)})
        if (p.sortieCoupee[c]) coupees.push_back(nomCouleur(c));
    if (!coupees.empty()) j["sortie_coupee"] = coupees;
    if (!p.date.empty()) j["date"] = p.date;
    if (!p.evenement.empty()) j["evenement"] = texteVersJson(p.evenement);
    if (!p.analyse.empty()) j["analyse"] = analyseVersJson(p.analyse);
    // Invalid UTF-8 in a message is replaced rather than failing the record (names are kept whole
    // above).
    return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

// Reads a line that must be a game. A settings line leaves p untouched, but an error halfway
// through a game may leave it partly filled.
Erreur depuisJson(const std::string &ligne, Partie &p) {
    Reglages r;
    bool estReglages = false;
    if (Erreur e = lireLigne(ligne, p, r, estReglages)) return e;
    if (estReglages) return echec(_("tournament settings instead of a game"));
    return {};
}

namespace {

// A player's configuration in a tournament's settings: its name and program, and what it has
// beyond them.
json configurationVersJson(const Joueur &j) {
    // The reader requires these two keys. The others are written only where they hold something,
    // and a missing one leaves the default of Joueur when read back.
    json o = {{"nom", texteVersJson(j.nom)}, {"programme", texteVersJson(j.programme)}};
    if (!j.arguments.empty()) {
        json a = json::array();
        for (const std::string &x : j.arguments) a.push_back(texteVersJson(x));
        o["arguments"] = a;
    }
    if (!j.dossier.empty()) o["dossier"] = texteVersJson(j.dossier);
    if (!j.environnement.empty()) {
        json e = json::object();
        for (const auto &[nom, valeur] : j.environnement) e[nom] = texteVersJson(valeur);
        o["environnement"] = e;
    }
    if (j.cadence) o["cadence"] = ecrireCadence(*j.cadence);
    // 0 means there is nothing to write; the reader accepts only 1 or more when the key is
    // present.
    if (j.memoireMio) o["memoire"] = j.memoireMio;
    return o;
}

// Undoes configurationVersJson. It throws on the first missing or malformed value, which makes
// lireLigne refuse the whole settings line.
Joueur configurationDepuisJson(const json &o) {
    Joueur j;
    j.nom = texteDepuisJson(o.at("nom"));
    j.programme = texteDepuisJson(o.at("programme"));
    if (o.contains("arguments"))
        for (const json &x : o.at("arguments")) j.arguments.push_back(texteDepuisJson(x));
    if (o.contains("dossier")) j.dossier = texteDepuisJson(o.at("dossier"));
    if (o.contains("environnement"))
        for (const auto &[nom, valeur] : o.at("environnement").items())
            j.environnement[nom] = texteDepuisJson(valeur);
    // Read into a local first, so that j.cadence is set only from a text lireCadence accepts.
    if (o.contains("cadence")) {
        Cadence c;
        if (!lireCadence(o.at("cadence").get<std::string>(), c))
            throw std::runtime_error(_("invalid time control"));
        j.cadence = c;
    }
    if (o.contains("memoire")) j.memoireMio = long(entier(o.at("memoire"), 1, INT64_MAX));
    return j;
}

} // namespace

// Everything but the version sits under tournoi, the key by which lireLigne knows settings from a
// game. The keys of t are written every time and required when read; those added after it are
// optional on both sides. tranche is a pair: slice 2 of 4 is written [2,4].
std::string reglagesVersJson(const Reglages &r) {
    json joueurs = json::array();
    for (const std::string &j : r.joueurs) joueurs.push_back(texteVersJson(j));
    const json t = {{"joueurs", joueurs},
                    {"gauntlet", texteVersJson(r.gauntlet)},
                    {"parties", r.parties},
                    {"plis", r.plis},
                    {"graine", r.graine},
                    {"temps", r.temps},
                    {"sans_coup", r.hasardSansCoup ? "hasard" : "forfait"},
                    {"memoire", r.memoireMio},
                    {"tranche", {r.tranche, r.tranches}}};
    json j = {{"version", 1}, {"tournoi", t}};
    if (!r.sprt.empty()) j["tournoi"]["sprt"] = r.sprt;
    if (!r.evenement.empty()) j["tournoi"]["evenement"] = texteVersJson(r.evenement);
    if (!r.cadence.empty()) j["tournoi"]["cadence"] = r.cadence;
    if (!r.configurations.empty()) {
        json c = json::array();
        for (const Joueur &x : r.configurations) c.push_back(configurationVersJson(x));
        j["tournoi"]["configurations"] = c;
    }
    // Written only for a suite, so that the settings of drawn openings read as before.
    if (!r.empreinte.empty())
        j["tournoi"]["ouvertures"] = {{"fichier", texteVersJson(r.ouvertures)},
                                      {"empreinte", r.empreinte},
                                      {"melanger", r.melanger}};
    return j.dump();
}

// estReglages tells which of p and reglages was filled; the other is left alone. The one filled is
// reset first, so nothing of an earlier record remains, but an error halfway leaves it partly
// filled. When the text cannot be parsed or the version is refused, estReglages keeps the value
// the caller gave it.
Erreur lireLigne(const std::string &ligne, Partie &p, Reglages &reglages, bool &estReglages) {
    try {
        const json j = lire(ligne);
        // Tested before the other keys, so that a line in another format is refused for its
        // version rather than for a key it lacks.
        if (entier(j.at("version"), 0, INT32_MAX) != 1)
            throw std::runtime_error(_("unknown version"));
        estReglages = j.contains("tournoi");
        if (estReglages) {
            const json &t = j.at("tournoi");
            reglages = Reglages{};
            for (const json &n : t.at("joueurs")) reglages.joueurs.push_back(texteDepuisJson(n));
            reglages.gauntlet = texteDepuisJson(t.at("gauntlet"));
            reglages.parties = int(entier(t.at("parties"), 0, INT32_MAX));
            reglages.plis = int(entier(t.at("plis"), 0, INT32_MAX));
            reglages.graine = t.at("graine").get<uint64_t>();
            reglages.temps = t.at("temps").get<double>();
            // Any other word reads as false; the writer uses forfait for that case.
            reglages.hasardSansCoup = t.at("sans_coup").get<std::string>() == "hasard";
            reglages.memoireMio = long(entier(t.at("memoire"), 0, INT64_MAX));
            reglages.tranche = int(entier(t.at("tranche").at(0), 1, INT32_MAX));
            reglages.tranches = int(entier(t.at("tranche").at(1), 1, INT32_MAX));
            // The keys from here on are optional: one that is missing leaves the value set by
            // Reglages{}, so lines written without it still read.
            if (t.contains("sprt")) reglages.sprt = t.at("sprt").get<std::string>();
            if (t.contains("evenement")) reglages.evenement = texteDepuisJson(t.at("evenement"));
            if (t.contains("cadence")) reglages.cadence = t.at("cadence").get<std::string>();
            if (t.contains("configurations"))
                for (const json &c : t.at("configurations"))
                    reglages.configurations.push_back(configurationDepuisJson(c));
            if (t.contains("ouvertures")) {
                const json &o = t.at("ouvertures");
                reglages.ouvertures = texteDepuisJson(o.at("fichier"));
                reglages.empreinte = o.at("empreinte").get<std::string>();
                // Exactly 16 lowercase hexadecimal digits are required. An empty fingerprint must
                // not get through under this key, since reglagesVersJson and difference take it to
                // mean that there is no suite.
                if (reglages.empreinte.size() != 16 ||
                    reglages.empreinte.find_first_not_of("0123456789abcdef") != std::string::npos)
                    throw std::runtime_error(langue::formater(_("invalid opening fingerprint: %s"),
                                                              extrait(reglages.empreinte).c_str()));
                reglages.melanger = o.at("melanger").get<bool>();
            }
            return {};
        }
        p = Partie{};
        p.jaune = texteDepuisJson(j.at("jaune"));
        p.rouge = texteDepuisJson(j.at("rouge"));
        // A game without a seed reads as 0, whereas a missing key read with at refuses the line.
        p.graine = j.value("graine", uint64_t(0));
        p.depart = positionDepuisJson(j.at("depart"));
        for (const json &c : j.at("ouverture")) p.ouverture.push_back(coupDepuisJson(c));
        for (const json &c : j.at("coups")) {
            const uint8_t couleur = couleurDe(c.at("joueur"));
            const double duree = c.value("duree", 0.0);
            // A missing duration counts as 0; a negative one refuses the whole line.
            if (!std::isfinite(duree) || duree < 0) throw std::runtime_error(_("invalid duration"));
            // The index is only held to its range here. Whether it designates this very move among
            // the legal ones is decided by verifierPartie, which replays the game.
            p.coups.push_back({couleur, int32_t(entier(c.at("indice"), 0, MAX_COUPS - 1)),
                               coupDepuisJson(c.at("coup")), c.value("hasard", false), duree});
        }
        // The index of a refused move may be any 32-bit number, negative ones included, unlike
        // that of a played move. The move and attempt numbers start at 1.
        for (const json &r : j.at("refus"))
            p.refus.push_back({int(entier(r.at("coup"), 1, INT32_MAX)), couleurDe(r.at("joueur")),
                               int(entier(r.at("essai"), 1, 255)),
                               int32_t(entier(r.at("indice"), INT32_MIN, INT32_MAX)),
                               r.at("raison").get<std::string>()});
        const json &f = j.at("forfait");
        if (!f.is_null()) {
            // Any word is read, as it always was: one this referee does not know is kept as is.
            const std::string mot = f.at("genre").get<std::string>();
            // When genreDuMot answers AUTRE, the word itself is stored beside the kind so that it
            // is not lost; for the other kinds that text stays empty.
            const GenreForfait genre = genreDuMot(mot);
            p.forfait = {couleurDe(f.at("joueur")), genre, f.at("detail").get<std::string>(),
                         genre == GenreForfait::AUTRE ? mot : ""};
        }
        const json &s = j.at("score");
        // A count cannot exceed the number of cells, so the conversion to uint8_t after the range
        // check loses nothing.
        auto compte = [&](const char *cle) { return uint8_t(entier(s.at(cle), 0, NB_COLONNES)); };
        p.score = Score{compte("jaunes"), compte("jaunes5"), compte("rouges"), compte("rouges5")};
        // The only place where nulle is admitted: it gives VIDE, while a turn, a move or a forfeit
        // must name a colour.
        p.resultat = couleurDe(j.at("resultat"), true);
        p.temps[JAUNE] = j.at("temps").at("jaune").get<double>();
        p.temps[ROUGE] = j.at("temps").at("rouge").get<double>();
        if (j.contains("essais")) p.essais = int(entier(j.at("essais"), 1, 255));
        // The keys are colour names, wrapped as JSON so that couleurDe can refuse an unknown one.
        // A colour without a key keeps the default of Partie{}.
        if (j.contains("cadence"))
            for (const auto &[couleur, texte] : j.at("cadence").items())
                if (!lireCadence(texte.get<std::string>(), p.cadence[couleurDe(json(couleur))]))
                    throw std::runtime_error(_("invalid time control"));
        // Sets the flag of each colour listed; naming one twice changes nothing.
        if (j.contains("sortie_coupee"))
            for (const json &c : j.at("sortie_coupee")) p.sortieCoupee[couleurDe(c)] = true;
        if (j.contains("date")) {
            p.date = j.at("date").get<std::string>();
            if (!horodatageValide(p.date))
                throw std::runtime_error(
                    langue::formater(_("invalid date: %s"), extrait(p.date).c_str()));
        }
        if (j.contains("evenement")) p.evenement = texteDepuisJson(j.at("evenement"));
        if (j.contains("analyse")) p.analyse = analyseDepuisJson(j.at("analyse"));
        return {};
    } catch (const std::bad_alloc &) {
        // This handler and the next must stay ahead of the one for std::exception, the base of
        // both types, which would otherwise catch them. In the next, a line cut after 10 bytes
        // makes the parser fail at byte 11, past the end, and is reported as unfinished rather
        // than invalid.
        return echec(_("out of memory"));
    } catch (const json::parse_error &e) {
        // Where the text stops being JSON, rather than the parser's own words.
        return echec(e.byte > ligne.size()
                         ? std::string(_("unfinished JSON (the line stops in the middle)"))
                         : langue::formater(_("invalid JSON at byte %zu of the line"), e.byte));
    } catch (const std::exception &e) {
        // The other errors of the readers end here: a missing key, a value of the wrong type, a
        // number out of range.
        return echec(extrait(e.what(), 160));
    }
}

} // namespace arbitre
