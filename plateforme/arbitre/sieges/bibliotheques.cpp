/*
 * Lists the libraries a program would load through its run path by reading ELF files from disk.
 * bibliothequesPropres keeps a stack of objects still to read; lireDynamique turns one object into
 * needed names and folders, and a library accepted from them goes on the stack in its turn. The
 * dynamic table locates its strings by virtual address, so versDecalage maps that address into the
 * file before texteA reads any name.
 */
#include "sieges/bibliotheques.h"

#include <algorithm>
#include <cstring>
#include <elf.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace arbitre {

namespace {

// Owns its descriptor, closed on every return of lireDynamique. It is passed by reference, as a
// copy would close the same descriptor twice.
struct Fichier {
    int fd;
    ~Fichier() {
        if (fd >= 0) close(fd);
    }
    template <typename T> bool lire(T &valeur, off_t ou) const {
        return pread(fd, &valeur, sizeof valeur, ou) == ssize_t(sizeof valeur);
    }
};

// What the loader reads of an ELF object: the names it needs and its run path.
struct Dynamique {
    std::vector<std::string> besoins, chemins;
    uint16_t type = 0; // ET_EXEC, ET_DYN
};

// The file offset of a virtual address, through the loadable segments.
bool versDecalage(const Fichier &f, const Elf64_Ehdr &e, Elf64_Addr adresse, off_t &decalage) {
    for (int i = 0; i < e.e_phnum; ++i) {
        Elf64_Phdr p;
        if (!f.lire(p, off_t(e.e_phoff + uint64_t(i) * e.e_phentsize))) return false;
        // The first comparison keeps the subtraction from wrapping. p_filesz bounds it, not the
        // size in memory, whose excess has no bytes in the file. With p_vaddr 0x1000, p_offset
        // 0x400 and p_filesz 0x200, address 0x1050 gives offset 0x450.
        if (p.p_type == PT_LOAD && adresse >= p.p_vaddr && adresse - p.p_vaddr < p.p_filesz) {
            decalage = off_t(p.p_offset + (adresse - p.p_vaddr));
            return true;
        }
    }
    return false;
}

std::string texteA(const Fichier &f, off_t ou) {
    std::string t;
    char c;
    while (t.size() < 4096 && f.lire(c, ou++) && c) t += c;
    return t;
}

bool lireDynamique(const std::string &chemin, Dynamique &d) {
    const Fichier f{open(chemin.c_str(), O_RDONLY | O_CLOEXEC)};
    Elf64_Ehdr e;
    if (f.fd < 0 || !f.lire(e, 0) || memcmp(e.e_ident, ELFMAG, SELFMAG) != 0 ||
        e.e_ident[EI_CLASS] != ELFCLASS64 || e.e_phentsize != sizeof(Elf64_Phdr))
        return false;
    d.type = e.e_type;
    Elf64_Addr table = 0;
    // Offsets into the string table, kept until the whole table is read, since DT_STRTAB may come
    // after the DT_NEEDED entries.
    std::vector<uint64_t> besoins;
    uint64_t runpath = 0, rpath = 0;
    bool aRunpath = false, aRpath = false;
    for (int i = 0; i < e.e_phnum; ++i) {
        Elf64_Phdr p;
        if (!f.lire(p, off_t(e.e_phoff + uint64_t(i) * e.e_phentsize))) return false;
        if (p.p_type != PT_DYNAMIC) continue;
        for (uint64_t k = 0; k * sizeof(Elf64_Dyn) < p.p_filesz && k < 4096; ++k) {
            Elf64_Dyn dyn;
            if (!f.lire(dyn, off_t(p.p_offset + k * sizeof dyn)) || dyn.d_tag == DT_NULL) break;
            if (dyn.d_tag == DT_STRTAB) table = dyn.d_un.d_ptr;
            if (dyn.d_tag == DT_NEEDED && besoins.size() < 64) besoins.push_back(dyn.d_un.d_val);
            if (dyn.d_tag == DT_RUNPATH) runpath = dyn.d_un.d_val, aRunpath = true;
            if (dyn.d_tag == DT_RPATH) rpath = dyn.d_un.d_val, aRpath = true;
        }
    }
    off_t debut;
    // Still a success without a mapped string table: the type is known, and the lists stay empty.
    if (!versDecalage(f, e, table, debut)) return true;
    for (const uint64_t b : besoins) {
        const std::string nom = texteA(f, debut + off_t(b));
        // A name with a slash is a path to the loader, which does not search the run path for it.
        if (!nom.empty() && nom.find('/') == std::string::npos) d.besoins.push_back(nom);
    }
    if (!(aRunpath || aRpath)) return true;
    const std::string chemins = texteA(f, debut + off_t(aRunpath ? runpath : rpath));
    const std::string origine = chemin.substr(0, chemin.rfind('/'));
    // From /jeu/bin/joueur, "$ORIGIN/../lib:/opt/x" gives /jeu/lib, then /opt/x. Order is kept, as
    // the first folder that has the file wins.
    for (size_t i = 0; i <= chemins.size();) {
        const size_t fin = std::min(chemins.find(':', i), chemins.size());
        std::string dossier = chemins.substr(i, fin - i);
        i = fin + 1;
        for (const char *mot : {"${ORIGIN}", "$ORIGIN"})
            for (size_t o; (o = dossier.find(mot)) != std::string::npos;)
                dossier.replace(o, strlen(mot), origine);
        // Written as the sandbox binds it: without "." or "..", nor a last '/'.
        std::string normal = std::filesystem::path(dossier).lexically_normal().string();
        while (normal.size() > 1 && normal.back() == '/') normal.pop_back();
        // Relative and empty entries are dropped.
        if (!normal.empty() && normal[0] == '/') d.chemins.push_back(normal);
    }
    return true;
}

} // namespace

// Names are searched in the run path of the object that needs them, not in the program's.
std::vector<std::string> bibliothequesPropres(const std::string &programme,
                                              bool (*systeme)(const std::string &)) {
    std::vector<std::string> trouvees, aLire = {programme};
    while (!aLire.empty() && trouvees.size() < 64) {
        const std::string objet = aLire.back();
        aLire.pop_back();
        Dynamique d;
        if (!lireDynamique(objet, d)) continue;
        for (const std::string &nom : d.besoins)
            for (const std::string &dossier : d.chemins) {
                const std::string chemin = dossier + "/" + nom;
                struct stat s;
                Dynamique lib;
                if (stat(chemin.c_str(), &s) != 0 || !S_ISREG(s.st_mode)) continue;
                // Found where the loader looks first; a system library is seen anyway.
                if (!systeme(chemin) &&
                    std::find(trouvees.begin(), trouvees.end(), chemin) == trouvees.end() &&
                    lireDynamique(chemin, lib) && lib.type == ET_DYN) {
                    // Stacked only when newly listed, so libraries that need each other do not
                    // loop.
                    trouvees.push_back(chemin);
                    aLire.push_back(chemin);
                }
                // The first regular file settles the name, even when it was not kept.
                break;
            }
    }
    return trouvees;
}

} // namespace arbitre
