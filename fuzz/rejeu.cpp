// The replay driver: runs the files of a corpus through a fuzz target without libFuzzer, so that
// the corpora run under any compiler, as tests.
//
//   rejeu_<cible> CHEMIN...   each CHEMIN is a file, or a folder whose files run in name order
//
// A fault in the target stops the program (abort, or the sanitizer's report); otherwise it says
// how many inputs ran and exits 0. A path that cannot be read is an error too.
#include "banc.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> lireFichier(const fs::path &chemin) {
    std::ifstream f(chemin, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 2) {
        fprintf(stderr, "usage : %s FICHIER_OU_DOSSIER...\n", argv[0]);
        return 2;
    }
    banc::initialiser();
    std::vector<fs::path> fichiers;
    for (int i = 1; i < argc; ++i) {
        std::error_code e;
        const fs::path chemin = argv[i];
        if (fs::is_directory(chemin, e)) {
            std::vector<fs::path> dossier;
            for (const fs::directory_entry &f : fs::directory_iterator(chemin, e))
                if (f.is_regular_file()) dossier.push_back(f.path());
            std::sort(dossier.begin(), dossier.end());
            fichiers.insert(fichiers.end(), dossier.begin(), dossier.end());
        } else if (fs::is_regular_file(chemin, e)) {
            fichiers.push_back(chemin);
        } else {
            fprintf(stderr, "rejeu : %s n'est ni un fichier ni un dossier\n", argv[i]);
            return 2;
        }
    }
    for (const fs::path &f : fichiers) {
        const std::vector<uint8_t> octets = lireFichier(f);
        // A copy of exactly its size, so that a read past the input is caught as under libFuzzer.
        std::vector<uint8_t> entree(octets);
        printf("%s (%zu octets)\n", f.c_str(), entree.size());
        fflush(stdout);
        LLVMFuzzerTestOneInput(entree.data(), entree.size());
    }
    printf("rejeu : %zu entrées passées sans faute\n", fichiers.size());
    return 0;
}
