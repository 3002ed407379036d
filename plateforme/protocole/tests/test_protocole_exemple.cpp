// The worked example of the protocol's reference document is what the code sends and reads. Each
// block of the document fenced as ```hex, opened by "# TYPE", is one whole frame as a hex dump;
// the table that follows it gives the frame's fields (offset, size, field, value). For every
// frame: the table's values are the bytes at their offsets; the protocol's own decoder, reading
// the bytes from a socket, finds the fields the table names; and its encoders, given those
// fields, write exactly the document's bytes.
#include "plateau.h"
#include "protocole.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace protocole;

// A table's value: a number, a quoted text, or words the test does not read (absent).
struct Valeur {
    bool texte = false;
    long long nombre = 0;
    std::string chaine;

    // Compares all three members, so the unused one must keep its neutral value: nombre 0 for a
    // text, an empty chaine for a number.
    bool operator==(const Valeur &) const = default;
};

std::string ecrire(const Valeur &v) {
    return v.texte ? '"' + v.chaine + '"' : std::to_string(v.nombre);
}

// One row of a table. The offset and size tie it to the frame's bytes, and cle ties it to a field
// of the decoded record.
struct Ligne {
    int numero; // in the document
    size_t decalage, taille;
    std::string cle;              // the field's first `quoted` word, or empty
    std::optional<Valeur> valeur; // absent: words only
};

struct Exemple {
    std::string nom; // after "# "
    int numero;      // of the block's first line
    std::vector<uint8_t> octets;
    std::vector<Ligne> lignes;
};

struct Document {
    std::string titre;
    std::vector<Exemple> exemples;
    std::vector<std::string> fautes; // what could not be read, with its line
};

std::string sansBlancs(const std::string &s) {
    const size_t d = s.find_first_not_of(" \t");
    // A blank string has no first character to cut from, and substr would throw on npos.
    if (d == std::string::npos) return "";
    return s.substr(d, s.find_last_not_of(" \t") - d + 1);
}

// A hex dump as hexdump -C writes it, without its text column: "OFFSET  XX XX ...", "*" for
// lines that repeat the one above, the size alone on the last line.
bool lireDump(const std::vector<std::string> &texte, int premier, Exemple &e,
              std::vector<std::string> &fautes) {
    // The bytes of the last line read, kept because a "*" asks for copies of them.
    std::vector<uint8_t> precedente;
    bool repetition = false, fini = false;
    for (size_t k = 0; k < texte.size(); ++k) {
        const std::string ou = "ligne " + std::to_string(premier + int(k)) + " : ";
        const std::string ligne = sansBlancs(texte[k]);
        // The comma records the fault and then yields false, so each refusal fits in one return.
        if (fini) return fautes.push_back(ou + "du texte après la taille du dump"), false;
        if (ligne == "*") {
            // How many lines "*" stands for is known only from the next offset, so the copying
            // waits until then.
            repetition = true;
            continue;
        }
        std::istringstream mots(ligne);
        std::string mot;
        mots >> mot;
        char *fin = nullptr;
        const size_t decalage = std::strtoul(mot.c_str(), &fin, 16);
        // A blank line leaves mot empty and is refused here by its length.
        if (mot.size() != 8 || *fin) return fautes.push_back(ou + "décalage illisible"), false;
        if (repetition) {
            // After 16 bytes, "*" and the offset 00000040, 48 bytes are wanting, which makes three
            // copies. An empty precedente means that "*" opened the dump, and testing it first
            // avoids a division by zero. The second test keeps the subtraction from wrapping
            // around.
            if (precedente.empty() || decalage < e.octets.size() ||
                (decalage - e.octets.size()) % precedente.size() != 0)
                return fautes.push_back(ou + "« * » qui ne répète pas la ligne entière"), false;
            while (e.octets.size() < decalage)
                e.octets.insert(e.octets.end(), precedente.begin(), precedente.end());
            repetition = false;
        }
        // Each offset must equal the bytes gathered so far, which catches a missing line or one
        // with a byte too many or too few.
        if (decalage != e.octets.size()) {
            char attendu[32];
            snprintf(attendu, sizeof attendu, "%08zx", e.octets.size());
            return fautes.push_back(ou + "décalage " + mot + " au lieu de " + attendu), false;
        }
        precedente.clear();
        while (mots >> mot) {
            const unsigned long octet = std::strtoul(mot.c_str(), &fin, 16);
            if (mot.size() != 2 || *fin)
                return fautes.push_back(ou + "octet « " + mot + " »"), false;
            precedente.push_back(uint8_t(octet));
        }
        if (precedente.size() > 16) return fautes.push_back(ou + "plus de 16 octets"), false;
        // An offset without bytes is the closing size, already compared with the byte count above.
        // A COUP frame of 10 bytes ends with 0000000a.
        fini = precedente.empty();
        e.octets.insert(e.octets.end(), precedente.begin(), precedente.end());
    }
    // Also refuses a dump that ends on "*", whose copies could not be counted.
    if (!fini || repetition)
        return fautes.push_back("ligne " + std::to_string(premier) + " : dump sans sa taille"),
               false;
    return true;
}

// Splits a row at its bars. It starts after the leading bar, and text after the last bar is
// dropped, so "| 4 | 1 | type | 4 |" gives four cells. A bar inside a cell would split it.
std::vector<std::string> cellules(const std::string &ligne) {
    std::vector<std::string> c;
    std::string courante;
    for (size_t k = 1; k < ligne.size(); ++k)
        if (ligne[k] == '|') {
            c.push_back(sansBlancs(courante));
            courante.clear();
        } else {
            courante += ligne[k];
        }
    return c;
}

// A row "| offset | size | field | value |": the value is a number (its first word), a text
// between quotes, or words.
bool lireLigne(const std::string &texte, int numero, Ligne &l, std::vector<std::string> &fautes) {
    const std::vector<std::string> c = cellules(texte);
    const std::string ou = "ligne " + std::to_string(numero) + " : ";
    if (c.size() != 4) return fautes.push_back(ou + "une ligne de table a 4 cellules"), false;
    char *fin = nullptr;
    l.numero = numero;
    l.decalage = std::strtoul(c[0].c_str(), &fin, 10);
    // strtoul accepts an empty string as 0 and leaves fin on its end, so emptiness needs a test of
    // its own.
    if (c[0].empty() || *fin) return fautes.push_back(ou + "décalage « " + c[0] + " »"), false;
    l.taille = std::strtoul(c[1].c_str(), &fin, 10);
    if (c[1].empty() || *fin) return fautes.push_back(ou + "taille « " + c[1] + " »"), false;
    // The key is what stands between the first two backquotes. Without a complete pair, cle stays
    // empty and the row matches no decoded field.
    const size_t a = c[2].find('`'), b = a == std::string::npos ? a : c[2].find('`', a + 1);
    if (b != std::string::npos) l.cle = c[2].substr(a + 1, b - a - 1);
    const std::string &v = c[3];
    if (!v.empty() && v[0] == '"') {
        const size_t fermant = v.find('"', 1);
        if (fermant == std::string::npos) return fautes.push_back(ou + "texte non fermé"), false;
        // Only the part between the first two quotes counts; words may follow it.
        l.valeur = Valeur{true, 0, v.substr(1, fermant - 1)};
    } else if (!v.empty() && (isdigit(uint8_t(v[0])) || v[0] == '-')) {
        const long long n = std::strtoll(v.c_str(), &fin, 10);
        // A number may be followed by a space and words: "3 (COUP)" gives 3, while "3ms" is
        // refused. A lone "-" converts nothing and is refused as well.
        if (fin == v.c_str() || (*fin && *fin != ' '))
            return fautes.push_back(ou + "valeur « " + v + " »"), false;
        l.valeur = Valeur{false, n, ""};
    }
    return true;
}

// Walks the lines once, attaching to each hex block the table that follows it. The first malformed
// block or row stops the reading and leaves its fault in fautes, which the fixture turns into a
// test failure.
Document lireDocument(const std::string &chemin) {
    Document d;
    std::ifstream fichier(chemin);
    if (!fichier) {
        d.fautes.push_back(chemin + " : illisible");
        return d;
    }
    std::vector<std::string> lignes;
    for (std::string l; std::getline(fichier, l);) lignes.push_back(l);
    if (!lignes.empty()) d.titre = lignes[0];
    Exemple *courant = nullptr;
    bool dansTable = false;
    for (size_t k = 0; k < lignes.size(); ++k) {
        const int numero = int(k) + 1;
        if (lignes[k] == "```hex") {
            size_t fin = k + 1;
            while (fin < lignes.size() && lignes[fin] != "```") ++fin;
            // Refuses a block that is never closed, is empty or lacks its title. The first test
            // also protects the access to lignes[k + 1], which may not exist when the fence is the
            // last line.
            if (fin == lignes.size() || fin == k + 1 || lignes[k + 1].rfind("# ", 0) != 0) {
                d.fautes.push_back("ligne " + std::to_string(numero) +
                                   " : un bloc hex s'ouvre sur « # TYPE » et se ferme");
                return d;
            }
            Exemple e;
            std::istringstream(lignes[k + 1].substr(2)) >> e.nom;
            e.numero = numero;
            const std::vector<std::string> dump(lignes.begin() + long(k) + 2,
                                                lignes.begin() + long(fin));
            // The dump begins two lines below the fence, after the title, so its first line is
            // numero + 2 in the document.
            if (!lireDump(dump, numero + 2, e, d.fautes)) return d;
            d.exemples.push_back(e);
            // Points into the vector, which may move its elements when it grows. The pointer stays
            // valid because it is set again after each push_back.
            courant = &d.exemples.back();
            dansTable = false;
            // Leaves k on the closing fence; the loop's own increment steps past it.
            k = fin;
            continue;
        }
        // The first table after a block is its decoding; its header and rule are skipped.
        const bool table = lignes[k].rfind("|", 0) == 0;
        if (courant && table && !dansTable) {
            dansTable = true;
            // Skips the rule under the header: this increment and the loop's together pass both
            // lines.
            k += 1;
            continue;
        }
        if (courant && table) {
            Ligne l;
            if (!lireLigne(lignes[k], numero, l, d.fautes)) return d;
            courant->lignes.push_back(l);
        } else if (dansTable) {
            // The first line outside the table ends it, so later tables are ignored until another
            // block opens. Prose between a block and its table does not get here, as dansTable is
            // still false.
            courant = nullptr;
            dansTable = false;
        }
    }
    return d;
}

const Document &document() {
    // Parsed at the first call and shared by all the tests, so a fault in the document is reported
    // by each of them.
    static const Document d = lireDocument(DOCUMENT_PROTOCOLE);
    return d;
}

// The number a table's row reads at its offset: u8, u16, or 32 bits little-endian (i32).
std::optional<long long> nombreA(const std::vector<uint8_t> &o, size_t decalage, size_t taille) {
    // The caller must have checked that the bytes exist, since the indexing is unchecked.
    if (taille == 1) return o[decalage];
    uint16_t u16;
    int32_t i32;
    if (taille == 2) return std::memcpy(&u16, &o[decalage], 2), u16;
    // Read as signed, so four ff bytes give -1, as for a missing index, and not 4294967295.
    if (taille == 4) return std::memcpy(&i32, &o[decalage], 4), i32;
    return std::nullopt;
}

// The whole frame through a socket, read by the protocol's reader: exactly one frame.
bool recevoir(const std::vector<uint8_t> &octets, Trame &trame) {
    int paire[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, paire) != 0) return false;
    // The whole frame is written before anything reads it, so it has to fit in the socket's
    // buffer.
    const bool ecrit = write(paire[0], octets.data(), octets.size()) == ssize_t(octets.size());
    // Ends the stream, so that the second read finds FERMEE at once instead of waiting out its
    // 1000 ms.
    shutdown(paire[0], SHUT_WR);
    const Lecture l = lireTrame(paire[1], trame, 1000);
    Trame reste;
    const Lecture apres = lireTrame(paire[1], reste, 1000);
    close(paire[0]);
    close(paire[1]);
    EXPECT_EQ(l, Lecture::OK) << decrire(l);
    EXPECT_EQ(apres, Lecture::FERMEE) << "un seul bloc, une seule trame";
    // apres is left out of the result: surplus bytes fail the test, but the first frame is still
    // decoded and compared.
    return ecrit && l == Lecture::OK;
}

// The bytes an encoder writes on a socket.
std::vector<uint8_t> envoye(const std::function<bool(int fd)> &envoyer) {
    int paire[2];
    std::vector<uint8_t> octets;
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, paire) != 0) return octets;
    EXPECT_TRUE(envoyer(paire[0]));
    shutdown(paire[0], SHUT_WR);
    // Collects until end of stream, which the shutdown above guarantees once the bytes are read.
    // The time limit on poll keeps a fault from blocking the test.
    for (;;) {
        pollfd f{paire[1], POLLIN, 0};
        uint8_t tampon[1024];
        if (poll(&f, 1, 1000) <= 0) break;
        const ssize_t n = read(paire[1], tampon, sizeof tampon);
        if (n <= 0) break;
        octets.insert(octets.end(), tampon, tampon + n);
    }
    close(paire[0]);
    close(paire[1]);
    return octets;
}

// A frame decoded: its fields by the names the tables give them, and the frame the encoders
// write from those fields.
struct Decodage {
    // Each name here must appear as a key in the frame's table.
    std::map<std::string, Valeur> champs;
    std::vector<uint8_t> reencode;
};

Valeur n(long long v) {
    return Valeur{false, v, ""};
}

// Uses EXPECT and not ASSERT, since a fatal assertion needs a function returning void. After a
// failed check it therefore carries on and still reports the fields it read.
Decodage decoder(const Trame &t) {
    Decodage d;
    const char *faute = nullptr;
    d.champs["type"] = n(t.type);
    switch (t.type) {
    case BONJOUR: {
        Salut salut;
        EXPECT_TRUE(lireBonjour(t, salut, &faute)) << faute;
        d.champs["version"] = n(VERSION); // lireBonjour takes no other
        d.champs["nom"] = Valeur{true, 0, salut.nom};
        d.champs["jeton"] = Valeur{true, 0, salut.jeton};
        // Encodes from the decoded fields and not from the frame's bytes, so an error in either
        // direction shows up in the comparison.
        d.reencode = envoye([&](int fd) { return envoyerBonjour(fd, salut.nom, salut.jeton); });
        break;
    }
    case BIENVENUE: {
        EXPECT_TRUE(attendre(t, BIENVENUE, TAILLE_BIENVENUE, &faute)) << faute;
        uint16_t version;
        // The protocol has no reader for this payload, so it is taken apart here: the version in
        // bytes 0 and 1, the colour in byte 2.
        std::memcpy(&version, t.donnees, 2);
        const uint8_t couleur = t.donnees[2];
        EXPECT_EQ(version, VERSION);
        EXPECT_TRUE(couleur == JAUNE || couleur == ROUGE);
        d.champs["version"] = n(version);
        d.champs["couleur"] = n(couleur);
        d.reencode = envoye([&](int fd) { return envoyerBienvenue(fd, couleur); });
        break;
    }
    case TOUR: {
        Tour tour;
        EXPECT_TRUE(lireTour(t, tour, &faute)) << faute;
        const Position depart = plateau::POSITION_DEPART;
        const ListeCoups legaux = getCoupsLegaux(depart);
        EXPECT_EQ(std::memcmp(&tour.position, &depart, sizeof depart), 0)
            << "le TOUR de l'exemple part de la position de départ";
        // Compares the whole record, so the entries past nombre must match as well. The moves
        // themselves do not go into champs; this check stands in for them.
        EXPECT_EQ(std::memcmp(&tour.liste, &legaux, sizeof legaux), 0)
            << "sa liste est celle des coups légaux du départ, dans leur ordre";
        d.champs["tour"] = n(tour.position.tour);
        d.champs["nombre"] = n(tour.liste.nombre);
        d.champs["essai"] = n(tour.essai);
        d.champs["resteMs"] = n(tour.pendule.resteMs);
        d.champs["incrementMs"] = n(tour.pendule.incrementMs);
        d.champs["parCoupMs"] = n(tour.pendule.parCoupMs);
        d.reencode = envoye([&](int fd) { return envoyerTour(fd, tour); });
        break;
    }
    case COUP: {
        EXPECT_TRUE(attendre(t, COUP, TAILLE_COUP, &faute)) << faute;
        const Reponse r = lireReponse(t);
        EXPECT_LE(r.choisi, 1);
        d.champs["choisi"] = n(r.choisi);
        d.champs["indice"] = n(r.indice);
        d.reencode = envoye([&](int fd) { return envoyerReponse(fd, r); });
        break;
    }
    case REFUS: {
        Refuse r;
        EXPECT_TRUE(lireRefus(t, r, &faute)) << faute;
        d.champs["raison"] = n(r.raison);
        d.champs["indice"] = n(r.indice);
        d.champs["essai"] = n(r.essai);
        d.champs["essaisPermis"] = n(r.essaisPermis);
        d.reencode = envoye([&](int fd) { return envoyerRefus(fd, r); });
        break;
    }
    case FIN: {
        EXPECT_TRUE(attendre(t, FIN, TAILLE_FIN, &faute)) << faute;
        const Fin f = lireFin(t);
        EXPECT_LE(f.resultat, ROUGE);
        EXPECT_LE(f.raison, INTERROMPUE);
        // Only a normal end follows from the score; after a forfeit or an interruption, the result
        // may differ from it.
        if (f.raison == NORMALE) {
            EXPECT_EQ(f.resultat, plateau::vainqueur(f.score)) << "le résultat suit le score";
        }
        d.champs["resultat"] = n(f.resultat);
        d.champs["raison"] = n(f.raison);
        d.champs["nbJaunes"] = n(f.score.nbJaunes);
        d.champs["nbJaunes5"] = n(f.score.nbJaunes5);
        d.champs["nbRouges"] = n(f.score.nbRouges);
        d.champs["nbRouges5"] = n(f.score.nbRouges5);
        d.reencode = envoye([&](int fd) { return envoyerFin(fd, f); });
        break;
    }
    default:
        // reencode stays empty here, so the comparison of bytes fails too.
        ADD_FAILURE() << "type inconnu " << int(t.type);
    }
    return d;
}

std::string hex(const std::vector<uint8_t> &o) {
    std::string s;
    char c[4];
    for (size_t k = 0; k < o.size(); ++k) {
        snprintf(c, sizeof c, "%02x", o[k]);
        // No separator before the first byte, a line break before bytes 16, 32 and so on, and a
        // space before the others.
        s += (k && k % 16 == 0 ? "\n" : k ? " " : "") + std::string(c);
    }
    return s;
}

class ExempleDuProtocole : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const std::string &f : document().fautes)
            ADD_FAILURE() << DOCUMENT_PROTOCOLE << " " << f;
        // A fatal failure in SetUp keeps the test body from running on a half-read document. The
        // loop before it has already listed every fault.
        ASSERT_TRUE(document().fautes.empty());
    }
};

TEST_F(ExempleDuProtocole, DecritLaVersionCouranteEtChaqueTrame) {
    const std::string version = std::to_string(VERSION);
    const std::string &titre = document().titre;
    // The title must end with a space and the version: for version 2, "... 2" passes, but "... 12"
    // does not, as "1" precedes the 2. The first test leaves room for that preceding character.
    EXPECT_TRUE(titre.size() > version.size() &&
                titre.compare(titre.size() - version.size(), version.size(), version) == 0 &&
                titre[titre.size() - version.size() - 1] == ' ')
        << "titre « " << titre << " » : version " << VERSION << " attendue";
    for (const uint8_t type : {BONJOUR, BIENVENUE, TOUR, COUP, REFUS, FIN}) {
        bool trouve = false;
        for (const Exemple &e : document().exemples) trouve |= e.nom == nomType(type);
        EXPECT_TRUE(trouve) << "pas d'exemple de " << nomType(type);
    }
}

// Every byte of a frame is in one of its table's rows at least, and each row's number or text
// is the bytes at its offset.
TEST_F(ExempleDuProtocole, ChaqueTableDitLesOctetsDeSaTrame) {
    for (const Exemple &e : document().exemples) {
        SCOPED_TRACE(e.nom + ", bloc de la ligne " + std::to_string(e.numero));
        // The header takes 5 bytes, and the type read just below is the last of them.
        ASSERT_GE(e.octets.size(), 5u);
        EXPECT_EQ(nomType(e.octets[4]), e.nom) << "le titre du bloc est le type de sa trame";
        std::vector<bool> dit(e.octets.size(), false);
        for (const Ligne &l : e.lignes) {
            SCOPED_TRACE("ligne " + std::to_string(l.numero));
            // Fatal, because the marking and the reads below index the bytes without further
            // checks.
            ASSERT_LE(l.decalage + l.taille, e.octets.size());
            // Marked before the value is looked at, so a row that holds only words still covers
            // its bytes. Rows may overlap.
            for (size_t k = 0; k < l.taille; ++k) dit[l.decalage + k] = true;
            if (!l.valeur) continue;
            if (l.valeur->texte) {
                // The size is the text's alone, without quotes or the length byte in front of it,
                // which needs a row to cover it.
                EXPECT_EQ(l.valeur->chaine.size(), l.taille);
                EXPECT_EQ(std::string(e.octets.begin() + long(l.decalage),
                                      e.octets.begin() + long(l.decalage + l.taille)),
                          l.valeur->chaine);
                continue;
            }
            const std::optional<long long> lu = nombreA(e.octets, l.decalage, l.taille);
            ASSERT_TRUE(lu) << "un nombre occupe 1, 2 ou 4 octets";
            EXPECT_EQ(*lu, l.valeur->nombre);
        }
        for (size_t k = 0; k < dit.size(); ++k)
            EXPECT_TRUE(dit[k]) << "l'octet " << k << " n'est dans aucune ligne de la table";
    }
}

// The protocol's reader finds in the bytes the fields the table names, and its encoders write
// those fields back as exactly the same bytes.
TEST_F(ExempleDuProtocole, LeCodeLitEtEcritLesOctetsDuDocument) {
    for (const Exemple &e : document().exemples) {
        SCOPED_TRACE(e.nom + ", bloc de la ligne " + std::to_string(e.numero));
        Trame trame;
        ASSERT_TRUE(recevoir(e.octets, trame));
        const Decodage d = decoder(trame);
        // Goes from the decoded fields to the table: each must have a row with its key and a
        // value, and every such row must agree. A row whose key is not a decoded field is not
        // compared here.
        for (const auto &[cle, valeur] : d.champs) {
            bool dit = false;
            for (const Ligne &l : e.lignes)
                if (l.cle == cle && l.valeur) {
                    dit = true;
                    EXPECT_EQ(*l.valeur, valeur) << "ligne " << l.numero << " : `" << cle
                                                 << "` vaut " << ecrire(valeur) << " à la lecture";
                }
            EXPECT_TRUE(dit) << "la table ne donne pas la valeur de `" << cle << "`";
        }
        // Compared as hex text, so that a mismatch prints as readable lines of 16 bytes.
        EXPECT_EQ(hex(d.reencode), hex(e.octets)) << "les codeurs écrivent d'autres octets";
    }
}

} // namespace
