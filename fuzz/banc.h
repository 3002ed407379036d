// What every fuzz target shares: reading its input, silencing the code under test, a watchdog on
// calls that must return, and the verdict on a fault. The same target runs under libFuzzer (clang)
// and under the replay driver (rejeu.cpp, any compiler), which feeds it the files of a corpus.
#pragma once

#include "vaskor.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *donnees, size_t taille);

namespace banc {

// Reads the input from the front. Past its end every read gives zeros, so that a short input is
// still a whole case.
struct Lecteur {
    const uint8_t *donnees;
    size_t taille;
    size_t lu = 0;

    uint8_t octet();
    void lire(void *destination, size_t n);
    size_t reste() const { return taille - lu; }
    const uint8_t *suite() const { return donnees + lu; }
};

// A neighbour table of the kind the rules library takes: each record's count is 0 to 8 and its
// first count entries are cells 0 to 47. Entries past the count carry no meaning: left as read.
// 9 bytes a record.
void lireTopologie(Lecteur &lecteur, Voisins (&table)[NB_COLONNES]);

// Called once before the first input: keeps a copy of the real standard error for the bench's
// messages and the sanitizers' reports. LLVMFuzzerInitialize calls it (banc.cpp defines it).
void initialiser();

// Stops on a fault: the message goes to the real standard error, then abort(), which the fuzzer
// and the replay both report as a crash on the input under way.
[[noreturn]] void echec(const char *format, ...) __attribute__((format(printf, 1, 2)));

#define VERIFIER(condition, ...)                                                                   \
    do {                                                                                           \
        if (!(condition)) banc::echec(__VA_ARGS__);                                                \
    } while (0)

// While it lives, standard output and standard error go to /dev/null: the players and the
// referee print a lot. Standard input reads from the given bytes when some are given.
struct Silence {
    explicit Silence(const uint8_t *entree = nullptr, size_t taille = 0);
    ~Silence();
    Silence(const Silence &) = delete;
    Silence &operator=(const Silence &) = delete;
    bool entreeRemplacee;
};

// Watchdog: while it lives, a call that runs past the limit stops the process with a message
// naming it; the signal goes to the thread that is stuck, so that the stack shows where.
struct Chien {
    Chien(const char *quoi, int secondes);
    ~Chien();
    Chien(const Chien &) = delete;
    Chien &operator=(const Chien &) = delete;
};

// The limit for one call, in seconds: FUZZ_DELAI when set, else the given default.
int delai(int parDefaut);

} // namespace banc
