#include "partie/joueur.h"

#include "commun/texte.h"
#include "sieges/bac_a_sable.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace arbitre {

using nlohmann::json;

namespace {

constexpr long MEMOIRE_MIN = 16, MEMOIRE_MAX = 1L << 20; // as --memoire

std::string guillemets(const std::string &texte) {
    return "« " + affichable(texte) + " »";
}

bool nomDeVariable(const std::string &nom) {
    if (nom.empty() || (nom[0] >= '0' && nom[0] <= '9')) return false;
    for (char c : nom)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
              c == '_'))
            return false;
    return true;
}

// A word of the command line's player, with which of its characters were quoted.
struct Mot {
    std::string texte;
    std::vector<bool> cite;
};

Erreur couper(const std::string &texte, std::vector<Mot> &mots) {
    const auto blanc = [](char c) { return c == ' ' || c == '\t' || c == '\n'; };
    size_t i = 0;
    while (i < texte.size()) {
        if (blanc(texte[i])) {
            ++i;
            continue;
        }
        Mot m;
        while (i < texte.size() && !blanc(texte[i])) {
            const char c = texte[i++];
            if (c == '\'' || c == '"') {
                size_t k = i;
                for (; k < texte.size() && texte[k] != c; ++k) {
                    if (c == '"' && texte[k] == '\\' && k + 1 < texte.size() &&
                        (texte[k + 1] == '"' || texte[k + 1] == '\\'))
                        ++k;
                    m.texte += texte[k];
                    m.cite.push_back(true);
                }
                if (k >= texte.size())
                    return echec(guillemets(texte) + " : " +
                                 (c == '"' ? "guillemet non fermé" : "apostrophe non fermée"));
                i = k + 1;
            } else if (c == '\\') {
                if (i >= texte.size())
                    return echec(guillemets(texte) + " : barre oblique inverse en fin de texte");
                m.texte += texte[i++];
                m.cite.push_back(true);
            } else {
                m.texte += c;
                m.cite.push_back(false);
            }
        }
        mots.push_back(std::move(m));
    }
    return {};
}

std::string enMots(const std::vector<std::string> &v) {
    std::string r;
    for (const std::string &s : v) r += (r.empty() ? "" : " ") + s;
    return guillemets(r);
}

std::string enMots(const std::map<std::string, std::string> &m) {
    std::string r;
    for (const auto &[nom, valeur] : m) r += (r.empty() ? "" : " ") + nom + "=" + valeur;
    return guillemets(r);
}

std::string enMots(const std::optional<Cadence> &c) {
    return c ? ecrireCadence(*c) : "aucune";
}

// A file of players is a list of objects of a few keys: deeper is refused as it is read.
constexpr int PROFONDEUR_MAX = 3;

// Where a byte of the text is: its line and column, from 1.
std::string position(const std::string &texte, size_t octet) {
    size_t ligne = 1, colonne = 1;
    for (size_t k = 0; k < octet && k < texte.size(); ++k) {
        if (texte[k] == '\n') {
            ++ligne;
            colonne = 1;
        } else {
            ++colonne;
        }
    }
    return "ligne " + std::to_string(ligne) + ", colonne " + std::to_string(colonne);
}

// What a file of players must be before it is built as a value, checked in one reading that stops
// at its first fault: JSON, nested no deeper than PROFONDEUR_MAX (counted as nlohmann's parser
// counts depths: a container at the depth it opens at, a key or a value at the depth of the
// containers open around it), and no key twice in one object (JSON would keep the last silently).
struct Controle : nlohmann::json_sax<json> {
    int ouverts = 0;                         // containers open
    int numero = 0;                          // the player being read: objects of the list, from 1
    std::vector<std::set<std::string>> cles; // the keys of each object open
    bool tropProfond = false, invalide = false;
    size_t octet = 0;    // where the text stops being JSON
    std::string doublon; // the key given twice

    bool permise(int profondeur) {
        tropProfond = profondeur > PROFONDEUR_MAX;
        return !tropProfond;
    }
    bool valeur() { return permise(ouverts); }
    bool null() override { return valeur(); }
    bool boolean(bool) override { return valeur(); }
    bool number_integer(number_integer_t) override { return valeur(); }
    bool number_unsigned(number_unsigned_t) override { return valeur(); }
    bool number_float(number_float_t, const string_t &) override { return valeur(); }
    bool string(string_t &) override { return valeur(); }
    bool binary(binary_t &) override { return valeur(); }
    bool start_object(std::size_t) override {
        if (!permise(ouverts)) return false;
        if (ouverts++ == 1) ++numero;
        cles.emplace_back();
        return true;
    }
    bool key(string_t &cle) override {
        if (!permise(ouverts)) return false;
        if (cles.back().insert(cle).second) return true;
        doublon = cle;
        return false;
    }
    bool end_object() override {
        --ouverts;
        cles.pop_back();
        return true;
    }
    bool start_array(std::size_t) override {
        if (!permise(ouverts)) return false;
        ++ouverts;
        return true;
    }
    bool end_array() override {
        --ouverts;
        return true;
    }
    bool parse_error(std::size_t position, const std::string &,
                     const nlohmann::detail::exception &) override {
        invalide = true;
        octet = position;
        return false;
    }
};

Erreur controler(const std::string &fichier, const std::string &texte) {
    Controle c;
    if (json::sax_parse(texte, &c)) return {};
    if (!c.doublon.empty())
        return echec(fichier + ", joueur " + std::to_string(c.numero) + " : clé " +
                     guillemets(c.doublon) + " en double");
    if (c.tropProfond)
        return echec(fichier +
                     " : valeurs trop imbriquées (un joueur est un objet de textes, de listes "
                     "et d'objets de textes)");
    return echec(fichier + ", " + position(texte, c.octet ? c.octet - 1 : 0) + " : JSON invalide");
}

// Reads one player of the file; an error names its key.
Erreur lireObjet(const json &o, Joueur &j) {
    static const std::set<std::string> CLES = {"nom",           "programme", "arguments", "dossier",
                                               "environnement", "cadence",   "memoire"};
    for (const auto &[cle, valeur] : o.items())
        if (!CLES.count(cle))
            return echec("clé inconnue " + guillemets(cle) +
                         " (clés permises : nom, programme, arguments, dossier, environnement, "
                         "cadence, memoire)");
    auto texte = [&](const char *cle, std::string &sortie) -> Erreur {
        if (!o.contains(cle)) return {};
        if (!o.at(cle).is_string()) return echec(std::string("« ") + cle + " » doit être un texte");
        sortie = o.at(cle).get<std::string>();
        if (sortie.empty()) return echec(std::string("« ") + cle + " » est vide");
        if (sortie.find('\0') != std::string::npos)
            return echec(std::string("« ") + cle + " » contient un caractère nul");
        return {};
    };
    if (Erreur e = texte("programme", j.programme)) return e;
    if (j.programme.empty()) return echec("« programme » manque");
    if (Erreur e = texte("dossier", j.dossier)) return e;
    if (o.contains("arguments")) {
        const json &a = o.at("arguments");
        if (!a.is_array()) return echec("« arguments » doit être une liste de textes");
        for (const json &x : a) {
            if (!x.is_string()) return echec("« arguments » doit être une liste de textes");
            const std::string s = x.get<std::string>();
            if (s.find('\0') != std::string::npos)
                return echec("« arguments » : l'argument " +
                             std::to_string(j.arguments.size() + 1) + " contient un caractère nul");
            j.arguments.push_back(s);
        }
    }
    if (o.contains("environnement")) {
        const json &e = o.at("environnement");
        if (!e.is_object())
            return echec("« environnement » doit être un objet de textes ({\"NOM\": \"valeur\"})");
        for (const auto &[nom, valeur] : e.items()) {
            if (!nomDeVariable(nom))
                return echec("« environnement » : nom de variable invalide " + guillemets(nom) +
                             " (lettres, chiffres et _, sans chiffre en tête)");
            if (!valeur.is_string())
                return echec("« environnement » : " + guillemets(nom) + " doit être un texte");
            if (const Erreur refus = verifierVariable(nom))
                return echec("« environnement » : " + refus.raison);
            const std::string v = valeur.get<std::string>();
            if (v.find('\0') != std::string::npos)
                return echec("« environnement » : " + guillemets(nom) +
                             " contient un caractère nul");
            j.environnement[nom] = v;
        }
    }
    if (o.contains("cadence")) {
        const json &c = o.at("cadence");
        Cadence cadence;
        if (!c.is_string() || !lireCadence(c.get<std::string>(), cadence))
            return echec("« cadence » invalide : " + guillemets(extrait(c.dump())) +
                         " (BASE+INC attendu, en secondes, par exemple \"60+0.5\")");
        j.cadence = cadence;
    }
    if (o.contains("memoire")) {
        const json &m = o.at("memoire");
        long long n = -1;
        if (m.is_number_unsigned())
            n = m.get<unsigned long long>() <= MEMOIRE_MAX ? (long long)m.get<unsigned long long>()
                                                           : -1;
        else if (m.is_number_integer())
            n = m.get<long long>();
        if (n < MEMOIRE_MIN || n > MEMOIRE_MAX)
            return echec("« memoire » invalide : " + guillemets(extrait(m.dump())) +
                         " (un nombre entier de Mio, de 16 à 1048576)");
        j.memoireMio = long(n);
    }
    return {};
}

// The absolute folder of a file.
std::string dossierDe(const std::string &fichier) {
    char vrai[PATH_MAX];
    const std::string chemin = realpath(fichier.c_str(), vrai) ? vrai : fichier;
    const size_t barre = chemin.rfind('/');
    if (barre == std::string::npos) {
        char courant[PATH_MAX];
        return getcwd(courant, sizeof courant) ? courant : ".";
    }
    return barre == 0 ? "/" : chemin.substr(0, barre);
}

// A player given no name is named after its program as written, or, when that program is an
// interpreter, after the script it runs: "python3 mon_joueur.py" is mon_joueur.py.
std::string nomParDefaut(const Joueur &j) {
    if (estInterprete(j.programme))
        for (const std::string &a : j.arguments)
            if (!a.empty() && a[0] != '-') return a;
    return j.programme;
}

} // namespace

bool Joueur::memeConfiguration(const Joueur &a) const {
    const bool cadences = cadence.has_value() == a.cadence.has_value() &&
                          (!cadence || (cadence->base == a.cadence->base &&
                                        cadence->increment == a.cadence->increment));
    return nom == a.nom && programme == a.programme && arguments == a.arguments &&
           dossier == a.dossier && environnement == a.environnement && cadences &&
           memoireMio == a.memoireMio;
}

bool joueurSimple(const Joueur &j) {
    Joueur simple;
    simple.nom = simple.programme = j.nom;
    return j.memeConfiguration(simple);
}

Erreur lireJoueurEnLigne(const std::string &texte, Joueur &j) {
    j = Joueur{};
    std::vector<Mot> mots;
    if (Erreur e = couper(texte, mots)) return e;
    if (mots.empty()) return echec("joueur vide");
    // The name ends at the first '=' of the first word that is not quoted.
    const Mot &premier = mots[0];
    size_t egal = std::string::npos;
    for (size_t k = 0; k < premier.texte.size(); ++k)
        if (premier.texte[k] == '=' && !premier.cite[k]) {
            if (egal != std::string::npos)
                return echec(guillemets(texte) +
                             " : deux « = » dans NOM=PROGRAMME ; mettez entre apostrophes un "
                             "« = » du nom du programme");
            egal = k;
        }
    if (egal == std::string::npos) {
        j.programme = premier.texte;
    } else {
        j.nom = premier.texte.substr(0, egal);
        j.programme = premier.texte.substr(egal + 1);
        if (j.nom.empty()) return echec(guillemets(texte) + " : nom vide avant « = »");
    }
    if (j.programme.empty()) return echec(guillemets(texte) + " : programme manquant");
    // A path with blanks, written bare, would be cut into a program and its arguments.
    const std::string brut = egal == std::string::npos ? texte : texte.substr(texte.find('=') + 1);
    if (mots.size() > 1 && brut.find_first_of("'\"\\") == std::string::npos &&
        access(brut.c_str(), F_OK) == 0)
        return echec(guillemets(texte) +
                     " est ambigu : les blancs séparent le programme de ses arguments ; pour un "
                     "programme dont le chemin a des blancs, mettez-le entre apostrophes");
    for (size_t k = 1; k < mots.size(); ++k) j.arguments.push_back(mots[k].texte);
    if (j.nom.empty()) j.nom = nomParDefaut(j);
    return {};
}

Erreur lireFichierJoueurs(const std::string &fichier, std::vector<Joueur> &joueurs) {
    const int fd = open(fichier.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return echec(fichier + " : " + strerror(errno));
    struct stat s;
    if (fstat(fd, &s) != 0 || !S_ISREG(s.st_mode)) {
        close(fd);
        return echec(fichier + " : pas un fichier ordinaire");
    }
    // Read to one byte past the limit: a longer file is refused before it is all in memory.
    std::string texte(size_t(FICHIER_JOUEURS_MAX) + 1, '\0');
    size_t lus = 0;
    while (lus < texte.size()) {
        const ssize_t n = read(fd, texte.data() + lus, texte.size() - lus);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int e = errno;
            close(fd);
            return echec(fichier + " : " + strerror(e));
        }
        if (n == 0) break;
        lus += size_t(n);
    }
    close(fd);
    if (lus > size_t(FICHIER_JOUEURS_MAX))
        return echec(fichier + " : fichier de plus de " + std::to_string(FICHIER_JOUEURS_MAX) +
                     " octets");
    texte.resize(lus);
    if (Erreur e = controler(fichier, texte)) return e;
    const json liste = json::parse(texte, nullptr, false);
    if (!liste.is_array() || liste.empty())
        return echec(fichier +
                     " : une liste de joueurs est attendue ([{\"programme\": ...}, ...])");
    std::vector<Joueur> trouves;
    const std::string ici = dossierDe(fichier);
    for (size_t k = 0; k < liste.size(); ++k) {
        const json &o = liste[k];
        std::string qui = fichier + ", joueur " + std::to_string(k + 1);
        if (!o.is_object()) return echec(qui + " : un objet est attendu ({\"programme\": ...})");
        if (o.contains("nom") && o.at("nom").is_string() && !o.at("nom").get<std::string>().empty())
            qui += " (" + guillemets(o.at("nom").get<std::string>()) + ")";
        else if (o.contains("programme") && o.at("programme").is_string())
            qui += " (" + guillemets(o.at("programme").get<std::string>()) + ")";
        Joueur j;
        if (Erreur e = lireObjet(o, j)) return echec(qui + " : " + e.raison);
        if (o.contains("nom")) {
            if (!o.at("nom").is_string()) return echec(qui + " : « nom » doit être un texte");
            j.nom = o.at("nom").get<std::string>();
            if (j.nom.empty()) return echec(qui + " : « nom » est vide");
            if (j.nom.find('\0') != std::string::npos)
                return echec(qui + " : « nom » contient un caractère nul");
        } else {
            j.nom = nomParDefaut(j);
        }
        // Its relative paths name files beside the players file, wherever the referee runs
        // (a share of a tournament runs in a folder of its own).
        const auto pres = [&](const std::string &chemin) {
            return chemin.empty() || chemin[0] == '/' ? chemin : ici + "/" + chemin;
        };
        if (j.programme.find('/') != std::string::npos) j.programme = pres(j.programme);
        j.dossier = pres(j.dossier);
        j.dossierDuFichier = ici;
        for (size_t i = 0; i < trouves.size(); ++i)
            if (trouves[i].nom == j.nom)
                return echec(qui + " : nom déjà pris par le joueur " + std::to_string(i + 1) +
                             " (donnez-lui un autre « nom »)");
        trouves.push_back(std::move(j));
    }
    joueurs = std::move(trouves);
    return {};
}

Erreur ajouterJoueur(std::vector<Joueur> &joueurs, const Joueur &j) {
    for (const Joueur &autre : joueurs) {
        if (autre.nom != j.nom) continue;
        if (autre.memeConfiguration(j)) return {};
        return echec("deux joueurs différents s'appellent " + guillemets(j.nom) +
                     " : donnez-leur des noms (NOM=PROGRAMME ...)");
    }
    joueurs.push_back(j);
    return {};
}

Erreur choisirJoueurs(const std::vector<std::string> &mots, const std::vector<Joueur> &fichier,
                      std::vector<Joueur> &joueurs) {
    for (const std::string &mot : mots) {
        const Joueur *nomme = nullptr;
        for (const Joueur &j : fichier)
            if (j.nom == mot) nomme = &j;
        Joueur j;
        if (nomme)
            j = *nomme;
        else if (Erreur e = lireJoueurEnLigne(mot, j))
            return e;
        if (Erreur e = ajouterJoueur(joueurs, j)) return e;
    }
    return {};
}

Erreur preparerJoueur(Joueur &j) {
    // A player named after its program is known by it; another is named in every message.
    const std::string qui = j.nom == j.programme ? "" : "joueur " + guillemets(j.nom) + " : ";
    if (!j.dossier.empty()) {
        struct stat s;
        if (stat(j.dossier.c_str(), &s) != 0)
            return echec("joueur " + guillemets(j.nom) + " : dossier " + guillemets(j.dossier) +
                         " : " + strerror(errno));
        if (!S_ISDIR(s.st_mode))
            return echec("joueur " + guillemets(j.nom) + " : " + guillemets(j.dossier) +
                         " n'est pas un dossier");
        // Absolute, as the sandbox binds it at the same path.
        char vrai[PATH_MAX];
        if (!realpath(j.dossier.c_str(), vrai))
            return echec("joueur " + guillemets(j.nom) + " : dossier " + guillemets(j.dossier) +
                         " : " + strerror(errno));
        j.dossier = vrai;
        if (const Erreur e = verifierDossier(j.dossier))
            return echec("joueur " + guillemets(j.nom) + " : " + e.raison);
    }
    const std::string base = j.dossier.empty() ? j.dossierDuFichier : j.dossier;
    if (const Erreur e = trouverCommande(j.programme, j.arguments, base, j.commande))
        return echec(qui + "joueur introuvable : " + j.programme + " (" + e.raison + ")");
    return {};
}

Lancement lancementDe(const Joueur &j, bool bacASable, const Limites &limites) {
    Lancement l;
    l.programme = j.commande.programme;
    l.arguments = j.commande.arguments;
    l.script = j.commande.script;
    l.interprete = j.commande.interprete;
    l.dossier = j.dossier;
    l.environnement = j.environnement;
    l.bacASable = bacASable;
    l.limites = limites;
    if (j.memoireMio > 0) l.limites.memoireMio = j.memoireMio;
    return l;
}

std::string differenceJoueur(const Joueur &ici, const Joueur &fichier) {
    std::string d;
    auto dire = [&](const char *cle, const std::string &a, const std::string &b) {
        if (a != b)
            d += (d.empty() ? "" : ", ") + std::string(cle) + " " + a + " ici, " + b +
                 " dans le fichier";
    };
    dire("programme", guillemets(ici.programme), guillemets(fichier.programme));
    dire("arguments", enMots(ici.arguments), enMots(fichier.arguments));
    dire("dossier", guillemets(ici.dossier), guillemets(fichier.dossier));
    dire("environnement", enMots(ici.environnement), enMots(fichier.environnement));
    dire("cadence", enMots(ici.cadence), enMots(fichier.cadence));
    dire("memoire", ici.memoireMio ? std::to_string(ici.memoireMio) : "commune",
         fichier.memoireMio ? std::to_string(fichier.memoireMio) : "commune");
    return d;
}

} // namespace arbitre
