/*
 * Turns a player's description, either words of a command line or an object of a JSON file, into a
 * Joueur, then into the Lancement that starts it. A command-line text is cut into words and split
 * into name, program and arguments; a file is read whole, checked in one pass, then built and read
 * object by object. preparerJoueur must succeed before lancementDe is called, since it fills the
 * commande that lancementDe copies. The list functions keep one player per name, with
 * memeConfiguration deciding whether two of them are the same. An Erreur tests true on failure,
 * and each step hands it up at once, with the file, player or text at fault added on the way.
 */
#include "partie/joueur.h"

#include "commun/texte.h"
#include "langue.h"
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

// In MiB, so the upper bound is 1048576. The refusal message in lireObjet writes both numbers out:
// change them together.
constexpr long MEMOIRE_MIN = 16, MEMOIRE_MAX = 1L << 20; // as --memoire

// A text of the player's, quoted as the reader's language quotes.
std::string guillemets(const std::string &texte) {
    return langue::formater(P_("quoted", "'%s'"), affichable(texte).c_str());
}

// Compares ASCII ranges directly, so the locale has no say and an accented letter is refused. "_1"
// passes; "1A" and the empty name do not.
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
    // One flag per character of texte, at the same index: whatever appends to one must append to
    // the other.
    std::vector<bool> cite;
};

// Cuts the text as a small shell would, without expanding anything. Quoted and bare pieces that
// touch make one word: a'b c'd gives the single word "ab cd". On an error, mots keeps the words
// already cut.
Erreur couper(const std::string &texte, std::vector<Mot> &mots) {
    const auto blanc = [](char c) { return c == ' ' || c == '\t' || c == '\n'; };
    size_t i = 0;
    while (i < texte.size()) {
        if (blanc(texte[i])) {
            ++i;
            continue;
        }
        // A word exists as soon as a character that is not blank is met, so a bare '' yields an
        // empty word, and an empty argument can be passed on.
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
                // The inner loop ran off the end without meeting the closing mark. A text ending
                // in \" inside double quotes lands here too, since that mark was taken as a
                // character.
                if (k >= texte.size())
                    return echec(langue::formater(c == '"' ? _("%s: unclosed double quote")
                                                           : _("%s: unclosed single quote"),
                                                  guillemets(texte).c_str()));
                i = k + 1;
            } else if (c == '\\') {
                if (i >= texte.size())
                    return echec(langue::formater(_("%s: backslash at the end of the text"),
                                                  guillemets(texte).c_str()));
                // The character is marked as quoted, so an '=' written \= does not end the
                // player's name in lireJoueurEnLigne.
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

// A std::map iterates in the order of its keys, so two equal environments give the same text
// whatever order they were written in.
std::string enMots(const std::map<std::string, std::string> &m) {
    std::string r;
    for (const auto &[nom, valeur] : m) r += (r.empty() ? "" : " ") + nom + "=" + valeur;
    return guillemets(r);
}

std::string enMots(const std::optional<Cadence> &c) {
    return c ? ecrireCadence(*c) : P_("clock", "none");
}

// A file of players is a list of objects of a few keys: deeper is refused as it is read.
constexpr int PROFONDEUR_MAX = 3;

// Where a byte of the text is: its line and column, from 1.
void position(const std::string &texte, size_t octet, size_t &ligne, size_t &colonne) {
    ligne = 1;
    colonne = 1;
    for (size_t k = 0; k < octet && k < texte.size(); ++k) {
        if (texte[k] == '\n') {
            ++ligne;
            colonne = 1;
        } else {
            ++colonne;
        }
    }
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

    // For [{"arguments": ["a"]}], the list opens at depth 0, the object at 1, the inner list at 2,
    // and "a" is a value at 3, the deepest allowed. A list inside "arguments" may still open at 3,
    // but anything in it is at 4 and stops the reading.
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
        // Depth 1 before opening means an object directly in the outer list. Objects further in,
        // such as an environnement, leave the number alone.
        if (ouverts++ == 1) ++numero;
        cles.emplace_back();
        return true;
    }
    bool key(string_t &cle) override {
        if (!permise(ouverts)) return false;
        // insert tells whether the key was new. The innermost open object is the last of cles,
        // since arrays push nothing there and end_object pops its own set.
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
    // Called by the parser for faults of syntax. When one of the callbacks above returns false the
    // parser stops without coming here, so doublon and tropProfond tell those cases apart.
    bool parse_error(std::size_t position, const std::string &,
                     const nlohmann::detail::exception &) override {
        invalide = true;
        octet = position;
        return false;
    }
};

// sax_parse returns false both for bad JSON and for a callback's refusal; the fields of Controle
// say which one it was, so they are looked at before falling back to the syntax error.
Erreur controler(const std::string &fichier, const std::string &texte) {
    Controle c;
    if (json::sax_parse(texte, &c)) return {};
    if (!c.doublon.empty())
        return echec(langue::formater(_("%s, player %d: key %s given twice"), fichier.c_str(),
                                      c.numero, guillemets(c.doublon).c_str()));
    if (c.tropProfond)
        return echec(langue::formater(_("%s: values nested too deep (a player is an object of "
                                        "texts, lists and objects of texts)"),
                                      fichier.c_str()));
    size_t ligne = 0, colonne = 0;
    // The parser counts the bytes it has read, from 1, while position wants an offset from 0. Zero
    // is kept as it is, as subtracting from it would wrap around.
    position(texte, c.octet ? c.octet - 1 : 0, ligne, colonne);
    return echec(langue::formater(_("%s, line %zu, column %zu: invalid JSON"), fichier.c_str(),
                                  ligne, colonne));
}

// Reads one player of the file; an error names its key.
Erreur lireObjet(const json &o, Joueur &j) {
    // The accepted keys are also listed in the message below, to be kept in step. "nom" is allowed
    // here but its value is read by lireFichierJoueurs. Unknown keys are refused so that a
    // misspelt one is not silently ignored.
    static const std::set<std::string> CLES = {"nom",           "programme", "arguments", "dossier",
                                               "environnement", "cadence",   "memoire"};
    for (const auto &[cle, valeur] : o.items())
        if (!CLES.count(cle))
            return echec(langue::formater(_("unknown key %s (keys allowed: nom, programme, "
                                            "arguments, dossier, environnement, cadence, memoire)"),
                                          guillemets(cle).c_str()));
    // An absent key succeeds and leaves sortie as it was; a key that is present must hold a text
    // that is neither empty nor cut by a null, which would end it early in C calls such as stat.
    auto texte = [&](const char *cle, std::string &sortie) -> Erreur {
        if (!o.contains(cle)) return {};
        if (!o.at(cle).is_string())
            return echec(langue::formater(_("%s must be a text"), guillemets(cle).c_str()));
        sortie = o.at(cle).get<std::string>();
        if (sortie.empty())
            return echec(langue::formater(_("%s is empty"), guillemets(cle).c_str()));
        if (sortie.find('\0') != std::string::npos)
            return echec(
                langue::formater(_("%s contains a null character"), guillemets(cle).c_str()));
        return {};
    };
    if (Erreur e = texte("programme", j.programme)) return e;
    // An empty "programme" was refused just above, so an empty field here can only mean that the
    // key is absent.
    if (j.programme.empty()) return echec(_("'programme' is missing"));
    if (Erreur e = texte("dossier", j.dossier)) return e;
    if (o.contains("arguments")) {
        const json &a = o.at("arguments");
        if (!a.is_array()) return echec(_("'arguments' must be a list of texts"));
        for (const json &x : a) {
            if (!x.is_string()) return echec(_("'arguments' must be a list of texts"));
            const std::string s = x.get<std::string>();
            // The argument is added only after this check, so size() + 1 is its place counted from
            // 1. An empty argument is accepted.
            if (s.find('\0') != std::string::npos)
                return echec(
                    langue::formater(_("'arguments': argument %zu contains a null character"),
                                     j.arguments.size() + 1));
            j.arguments.push_back(s);
        }
    }
    if (o.contains("environnement")) {
        const json &e = o.at("environnement");
        if (!e.is_object())
            return echec(_("'environnement' must be an object of texts ({\"NAME\": \"value\"})"));
        for (const auto &[nom, valeur] : e.items()) {
            if (!nomDeVariable(nom))
                return echec(
                    langue::formater(_("'environnement': invalid variable name %s "
                                       "(letters, digits and _, not starting with a digit)"),
                                     guillemets(nom).c_str()));
            if (!valeur.is_string())
                return echec(langue::formater(_("'environnement': %s must be a text"),
                                              guillemets(nom).c_str()));
            // A well-formed name can still be refused by verifierVariable, whose reason is then
            // passed on.
            if (const Erreur refus = verifierVariable(nom))
                return echec(langue::formater(_("'environnement': %s"), refus.raison.c_str()));
            const std::string v = valeur.get<std::string>();
            if (v.find('\0') != std::string::npos)
                return echec(langue::formater(_("'environnement': %s contains a null character"),
                                              guillemets(nom).c_str()));
            j.environnement[nom] = v;
        }
    }
    if (o.contains("cadence")) {
        const json &c = o.at("cadence");
        Cadence cadence;
        // The type is tested first because get<std::string>() throws on a value that is not a
        // string. The clock is read into a local, so j.cadence stays unset on failure.
        if (!c.is_string() || !lireCadence(c.get<std::string>(), cadence))
            return echec(langue::formater(
                _("invalid 'cadence': %s (BASE+INC expected, in seconds, for example \"60+0.5\")"),
                guillemets(extrait(c.dump())).c_str()));
        j.cadence = cadence;
    }
    if (o.contains("memoire")) {
        const json &m = o.at("memoire");
        // -1 is below MEMOIRE_MIN, so whatever leaves n untouched is refused by the range test: a
        // text, or a number with a fraction part such as 64.0.
        long long n = -1;
        // Tested before is_number_integer, which is true for unsigned values as well. The bound is
        // compared before the cast, as a value above the range of long long would otherwise change
        // sign.
        if (m.is_number_unsigned())
            n = m.get<unsigned long long>() <= MEMOIRE_MAX ? (long long)m.get<unsigned long long>()
                                                           : -1;
        else if (m.is_number_integer())
            n = m.get<long long>();
        if (n < MEMOIRE_MIN || n > MEMOIRE_MAX)
            return echec(langue::formater(
                _("invalid 'memoire': %s (a whole number of MiB, from 16 to 1048576)"),
                guillemets(extrait(m.dump())).c_str()));
        j.memoireMio = long(n);
    }
    return {};
}

// The absolute folder of a file.
std::string dossierDe(const std::string &fichier) {
    char vrai[PATH_MAX];
    // realpath follows symbolic links, so a players file reached through a link gives the folder
    // of the real file. If it fails, the path is used as given.
    const std::string chemin = realpath(fichier.c_str(), vrai) ? vrai : fichier;
    const size_t barre = chemin.rfind('/');
    if (barre == std::string::npos) {
        char courant[PATH_MAX];
        return getcwd(courant, sizeof courant) ? courant : ".";
    }
    // The root needs its own case: for "/j.json" the slash is at 0 and substr would give an empty
    // text, while "/srv/t/j.json" gives "/srv/t".
    return barre == 0 ? "/" : chemin.substr(0, barre);
}

// A player given no name is named after its program as written, or, when that program is an
// interpreter, after the script it runs: "python3 mon_joueur.py" is mon_joueur.py.
std::string nomParDefaut(const Joueur &j) {
    // Arguments starting with '-' are passed over as options: python3 -u a.py is named a.py. With
    // no other argument the name falls back to the program.
    if (estInterprete(j.programme))
        for (const std::string &a : j.arguments)
            if (!a.empty() && a[0] != '-') return a;
    return j.programme;
}

} // namespace

// commande and dossierDuFichier are not compared, so a player read from a file can still equal one
// given in words.
bool Joueur::memeConfiguration(const Joueur &a) const {
    // Both clocks must be present or both absent. The first test fails before the clocks are
    // dereferenced when only one is set, and !cadence covers the case of two absent ones.
    const bool cadences = cadence.has_value() == a.cadence.has_value() &&
                          (!cadence || (cadence->base == a.cadence->base &&
                                        cadence->increment == a.cadence->increment));
    return nom == a.nom && programme == a.programme && arguments == a.arguments &&
           dossier == a.dossier && environnement == a.environnement && cadences &&
           memoireMio == a.memoireMio;
}

// Compares with a player whose name and program are both j.nom and whose other fields keep their
// defaults. "ia_fort" is simple; "fort2=ia_fort" is not, as its program differs from its name.
bool joueurSimple(const Joueur &j) {
    Joueur simple;
    simple.nom = simple.programme = j.nom;
    return j.memeConfiguration(simple);
}

// For "fort2=ia_fort --budget 0.5", the first word has its '=' at 5, giving the name fort2 and the
// program ia_fort, and the other two words become the arguments. Only the first word is searched,
// so an argument like --x=1 keeps its '='.
Erreur lireJoueurEnLigne(const std::string &texte, Joueur &j) {
    j = Joueur{};
    std::vector<Mot> mots;
    if (Erreur e = couper(texte, mots)) return e;
    if (mots.empty()) return echec(_("empty player"));
    // The name ends at the first '=' of the first word that is not quoted.
    const Mot &premier = mots[0];
    size_t egal = std::string::npos;
    for (size_t k = 0; k < premier.texte.size(); ++k)
        if (premier.texte[k] == '=' && !premier.cite[k]) {
            if (egal != std::string::npos)
                return echec(langue::formater(
                    _("%s: two '=' in NAME=PROGRAM; put an '=' of the program's name in quotes"),
                    guillemets(texte).c_str()));
            egal = k;
        }
    if (egal == std::string::npos) {
        j.programme = premier.texte;
    } else {
        j.nom = premier.texte.substr(0, egal);
        j.programme = premier.texte.substr(egal + 1);
        if (j.nom.empty())
            return echec(
                langue::formater(_("%s: empty name before '='"), guillemets(texte).c_str()));
    }
    if (j.programme.empty())
        return echec(langue::formater(_("%s: missing program"), guillemets(texte).c_str()));
    // A path with blanks, written bare, would be cut into a program and its arguments.
    const std::string brut = egal == std::string::npos ? texte : texte.substr(texte.find('=') + 1);
    // With "mon joueur" written bare and a file of that name present, the text is refused rather
    // than starting "mon" with the argument "joueur". Quotes or a backslash show that the blanks
    // were considered, so the test is skipped then.
    if (mots.size() > 1 && brut.find_first_of("'\"\\") == std::string::npos &&
        access(brut.c_str(), F_OK) == 0)
        return echec(langue::formater(
            _("%s is ambiguous: blanks separate the program from its arguments; put a program "
              "whose path has blanks in quotes"),
            guillemets(texte).c_str()));
    for (size_t k = 1; k < mots.size(); ++k) j.arguments.push_back(mots[k].texte);
    // Reached without a name only when there was no '=', since an empty name before one is
    // refused. The arguments must already be in place, as nomParDefaut looks for a script among
    // them.
    if (j.nom.empty()) j.nom = nomParDefaut(j);
    return {};
}

Erreur lireFichierJoueurs(const std::string &fichier, std::vector<Joueur> &joueurs) {
    // O_CLOEXEC keeps the descriptor from passing to a program started meanwhile.
    const int fd = open(fichier.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return echec(langue::formater(_("%s: %s"), fichier.c_str(), strerror(errno)));
    struct stat s;
    // Checked on the open descriptor, so it concerns the very file that will be read. A folder
    // opens for reading without error and is refused here.
    if (fstat(fd, &s) != 0 || !S_ISREG(s.st_mode)) {
        close(fd);
        return echec(langue::formater(_("%s: not a regular file"), fichier.c_str()));
    }
    // Read to one byte past the limit: a longer file is refused before it is all in memory.
    std::string texte(size_t(FICHIER_JOUEURS_MAX) + 1, '\0');
    size_t lus = 0;
    while (lus < texte.size()) {
        // read may return fewer bytes than asked, hence the loop; an interruption by a signal is
        // retried, and 0 marks the end of the file.
        const ssize_t n = read(fd, texte.data() + lus, texte.size() - lus);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // close may change errno, so it is saved for the message.
            const int e = errno;
            close(fd);
            return echec(langue::formater(_("%s: %s"), fichier.c_str(), strerror(e)));
        }
        if (n == 0) break;
        lus += size_t(n);
    }
    close(fd);
    // A file of exactly 1048576 bytes passes; the extra byte of the buffer is what reveals a
    // longer one.
    if (lus > size_t(FICHIER_JOUEURS_MAX))
        return echec(langue::formater(_("%s: file larger than %ld bytes"), fichier.c_str(),
                                      FICHIER_JOUEURS_MAX));
    texte.resize(lus);
    // Must come before json::parse, which would keep just one of two equal keys and build any
    // depth of nesting.
    if (Erreur e = controler(fichier, texte)) return e;
    const json liste = json::parse(texte, nullptr, false);
    if (!liste.is_array() || liste.empty())
        return echec(langue::formater(
            _("%s: a list of players is expected ([{\"programme\": ...}, ...])"), fichier.c_str()));
    // Players are gathered apart and handed over at the end, so joueurs is unchanged if any of
    // them is refused.
    std::vector<Joueur> trouves;
    const std::string ici = dossierDe(fichier);
    for (size_t k = 0; k < liste.size(); ++k) {
        const json &o = liste[k];
        // Who is at fault: the file and the player's number, and its name or program if it has one.
        std::string qui = langue::formater(_("%s, player %zu"), fichier.c_str(), k + 1);
        if (!o.is_object())
            return echec(langue::formater(_("%s: an object is expected ({\"programme\": ...})"),
                                          qui.c_str()));
        // Types are tested before reading, as this runs ahead of the checks on the object. A wrong
        // "nom" or "programme" is simply not quoted here and is reported further down.
        if (o.contains("nom") && o.at("nom").is_string() && !o.at("nom").get<std::string>().empty())
            qui = langue::formater(_("%s, player %zu (%s)"), fichier.c_str(), k + 1,
                                   guillemets(o.at("nom").get<std::string>()).c_str());
        else if (o.contains("programme") && o.at("programme").is_string())
            qui = langue::formater(_("%s, player %zu (%s)"), fichier.c_str(), k + 1,
                                   guillemets(o.at("programme").get<std::string>()).c_str());
        Joueur j;
        if (Erreur e = lireObjet(o, j))
            return echec(langue::formater(_("%s: %s"), qui.c_str(), e.raison.c_str()));
        if (o.contains("nom")) {
            if (!o.at("nom").is_string())
                return echec(langue::formater(_("%s: 'nom' must be a text"), qui.c_str()));
            j.nom = o.at("nom").get<std::string>();
            if (j.nom.empty()) return echec(langue::formater(_("%s: 'nom' is empty"), qui.c_str()));
            if (j.nom.find('\0') != std::string::npos)
                return echec(
                    langue::formater(_("%s: 'nom' contains a null character"), qui.c_str()));
        } else {
            // Done before the paths are completed below, so the default name is the program as
            // written and not an absolute path.
            j.nom = nomParDefaut(j);
        }
        // Its relative paths name files beside the players file, wherever the referee runs
        // (a share of a tournament runs in a folder of its own).
        const auto pres = [&](const std::string &chemin) {
            return chemin.empty() || chemin[0] == '/' ? chemin : ici + "/" + chemin;
        };
        // A bare program name is left for trouverCommande to find; only one with a '/' is taken
        // relative to the players file. An empty dossier stays empty, which keeps its meaning of
        // the default folder.
        if (j.programme.find('/') != std::string::npos) j.programme = pres(j.programme);
        j.dossier = pres(j.dossier);
        j.dossierDuFichier = ici;
        // Stricter than ajouterJoueur: within one file a repeated name is refused even when both
        // players are identical.
        for (size_t i = 0; i < trouves.size(); ++i)
            if (trouves[i].nom == j.nom)
                return echec(langue::formater(
                    _("%s: name already taken by player %zu (give it another 'nom')"), qui.c_str(),
                    i + 1));
        trouves.push_back(std::move(j));
    }
    joueurs = std::move(trouves);
    return {};
}

// The first player of that name settles the matter: the same configuration succeeds without adding
// anything, another one is an error. A list built only through here therefore has no name twice.
Erreur ajouterJoueur(std::vector<Joueur> &joueurs, const Joueur &j) {
    for (const Joueur &autre : joueurs) {
        if (autre.nom != j.nom) continue;
        if (autre.memeConfiguration(j)) return {};
        return echec(langue::formater(_("two different players are called %s: give them names "
                                        "(NAME=PROGRAM ...)"),
                                      guillemets(j.nom).c_str()));
    }
    joueurs.push_back(j);
    return {};
}

Erreur choisirJoueurs(const std::vector<std::string> &mots, const std::vector<Joueur> &fichier,
                      std::vector<Joueur> &joueurs) {
    // The whole word is compared with the file's names before it is parsed, so a name of the file
    // wins over a program called the same. On an error, joueurs keeps the players added by the
    // earlier words.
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

// Changes j in place: dossier becomes a resolved absolute path and commande is filled.
Erreur preparerJoueur(Joueur &j) {
    // A player named after its program is known by it; another is named in every message.
    const std::string nom = guillemets(j.nom);
    if (!j.dossier.empty()) {
        struct stat s;
        if (stat(j.dossier.c_str(), &s) != 0)
            return echec(langue::formater(_("player %s: folder %s: %s"), nom.c_str(),
                                          guillemets(j.dossier).c_str(), strerror(errno)));
        if (!S_ISDIR(s.st_mode))
            return echec(langue::formater(_("player %s: %s is not a folder"), nom.c_str(),
                                          guillemets(j.dossier).c_str()));
        // Absolute, as the sandbox binds it at the same path.
        char vrai[PATH_MAX];
        if (!realpath(j.dossier.c_str(), vrai))
            return echec(langue::formater(_("player %s: folder %s: %s"), nom.c_str(),
                                          guillemets(j.dossier).c_str(), strerror(errno)));
        // memeConfiguration compares this field, so a player prepared through a symbolic link no
        // longer equals its unprepared self.
        j.dossier = vrai;
        if (const Erreur e = verifierDossier(j.dossier))
            return echec(langue::formater(_("player %s: %s"), nom.c_str(), e.raison.c_str()));
    }
    // The player's own folder comes first, then that of the players file; both are empty for a
    // player given in words.
    const std::string base = j.dossier.empty() ? j.dossierDuFichier : j.dossier;
    if (const Erreur e = trouverCommande(j.programme, j.arguments, base, j.commande))
        return echec(j.nom == j.programme
                         ? langue::formater(_("player not found: %s (%s)"), j.programme.c_str(),
                                            e.raison.c_str())
                         : langue::formater(_("player %s: player not found: %s (%s)"), nom.c_str(),
                                            j.programme.c_str(), e.raison.c_str()));
    return {};
}

// Expects a player that preparerJoueur accepted: before that, commande is still at its defaults.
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
    // Replaces only the memory limit in the copy; the other common limits still apply, and 0 keeps
    // the common memory too.
    if (j.memoireMio > 0) l.limites.memoireMio = j.memoireMio;
    return l;
}

// Compares the fields as they would be displayed and joins the differences with commas, labelled
// by their JSON keys: "memoire 512 here, shared in the file". The names are not compared, as both
// sides are meant to be one player.
std::string differenceJoueur(const Joueur &ici, const Joueur &fichier) {
    std::string d;
    auto dire = [&](const char *cle, const std::string &a, const std::string &b) {
        if (a != b)
            d += (d.empty() ? "" : ", ") +
                 langue::formater(_("%s %s here, %s in the file"), cle, a.c_str(), b.c_str());
    };
    dire("programme", guillemets(ici.programme), guillemets(fichier.programme));
    dire("arguments", enMots(ici.arguments), enMots(fichier.arguments));
    dire("dossier", guillemets(ici.dossier), guillemets(fichier.dossier));
    dire("environnement", enMots(ici.environnement), enMots(fichier.environnement));
    dire("cadence", enMots(ici.cadence), enMots(fichier.cadence));
    dire("memoire", ici.memoireMio ? std::to_string(ici.memoireMio) : P_("memory", "shared"),
         fichier.memoireMio ? std::to_string(fichier.memoireMio) : P_("memory", "shared"));
    return d;
}

} // namespace arbitre
