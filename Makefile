# The project's two commands, wrapping CMake:
#   make jouer [COULEUR=jaune|rouge] [ADVERSAIRE=joueur] [NIVEAU=1..8]   you play in your browser
#   make partie [JAUNE=joueur] [ROUGE=joueur]   plays a game through the referee, to its end
#   make test                                   builds everything and runs every test
# and a few more for developers: make san (tests under ASan+UBSan), make bench, make fuzz,
# make format, make catalogues (the French catalogue brought up to date with the source),
# make apprentissage (ia_fort's evaluation fitted again to games of its own).

BUILD      ?= build
BUILD_SAN  ?= build-san
GENERATEUR := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")
JAUNE      ?= ia_arbre
ROUGE      ?= ia_glouton
SANS_COUP  ?= hasard
COEURS     := $(shell nproc 2>/dev/null || echo 2)
COULEUR    ?= jaune
ADVERSAIRE ?= ia_arbre
# The opponent's level (ia_fort --niveau 1..8); empty: its own default.
NIVEAU     ?=

# The Makefile's own few sentences follow the language as the programs do: French where the first
# of LANGUAGE, LC_ALL, LC_MESSAGES and LANG that is set names French, English otherwise.
LANGUE := $(if $(filter fr%,$(firstword $(subst :, ,$(LANGUAGE)) $(LC_ALL) $(LC_MESSAGES) $(LANG))),fr,en)
# $(call dire,FRENCH,ENGLISH): the sentence in the user's language.
dire = $(if $(filter fr,$(LANGUE)),$(1),$(2))

# Debian packages that building and playing need: make partie and make jouer install these alone
# (help2man makes the referee's manual page from its help). The README's table names these lists:
# a test (readme.paquets) keeps it true.
PAQUETS_JEU := cmake g++ make ninja-build nlohmann-json3-dev libcli11-dev libcpp-httplib-dev \
               libseccomp-dev binutils pkg-config bubblewrap help2man libsqlite3-dev nettle-dev \
               libarchive-dev gettext
# What the tests need besides: make test, make san, make bench and CI install these too.
PAQUETS_TESTS := libgtest-dev libgmock-dev libbenchmark-dev valgrind clang-format sqlite3

# Optional, each test that needs one is skipped without it: the replay page's browser test runs in
# Chromium; the tournaments across machines run over SSH with GNU parallel (openssh-server,
# parallel, and rsync for its --return) and on a one-node Slurm (slurm-wlm, munge), on loopback;
# the Python and JavaScript kits and their players need python3 and nodejs.
PAQUETS_FACULTATIFS := chromium openssh-server parallel rsync slurm-wlm munge python3 nodejs

.PHONY: test partie jouer san bench fuzz format format-verifier catalogues apprentissage dependances dependances-jeu \
        configure configure-jeu

# $(call installer,PAQUETS,FACULTATIFS): installs the missing packages of PAQUETS (as root;
# otherwise names them and stops), then tries each missing one of FACULTATIFS.
define installer
@manquants=""; for p in $(1); do \
  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || manquants="$$manquants $$p"; \
done; \
if [ -n "$$manquants" ]; then \
  if [ "$$(id -u)" = 0 ]; then \
    echo "$(call dire,Installation des paquets manquants :,Installing the missing packages:)$$manquants"; \
    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $$manquants; \
  else \
    echo "$(call dire,Paquets manquants :,Missing packages:)$$manquants"; \
    echo "$(call dire,Installez-les,Install them) (sudo apt-get install$$manquants)$(call dire, puis relancez., and run it again.)"; exit 1; \
  fi; \
fi
@for p in $(2); do \
  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" && continue; \
  if [ "$$(id -u)" = 0 ]; then \
    (apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $$p) \
      || echo "$$p$(call dire, n'a pas pu être installé : les tests qui en ont besoin seront ignorés., could not be installed: the tests that need it will be skipped.)"; \
  else \
    echo "$(call dire,Paquet facultatif manquant : $$p (sudo apt-get install $$p) ; les tests qui en ont besoin seront ignorés.,Optional package missing: $$p (sudo apt-get install $$p); the tests that need it will be skipped.)"; \
  fi; \
done
endef

PAQUETS_EN_PLUS :=
dependances:
	$(call installer,$(PAQUETS_JEU) $(PAQUETS_TESTS) $(PAQUETS_EN_PLUS),$(PAQUETS_FACULTATIFS))

dependances-jeu:
	$(call installer,$(PAQUETS_JEU),)

$(BUILD)/CMakeCache.txt: | dependances-jeu
	cmake -S . -B $(BUILD) $(GENERATEUR) -DVASKOR_WERROR=ON

configure-jeu: dependances-jeu $(BUILD)/CMakeCache.txt

# After the test tools are installed, CMake looks for them again.
configure: dependances $(BUILD)/CMakeCache.txt
	cmake -S . -B $(BUILD) $(GENERATEUR) -DVASKOR_WERROR=ON >/dev/null

test: configure
	cmake --build $(BUILD) --parallel $(COEURS)
	cd $(BUILD) && ctest --output-on-failure -j$$(nproc)

# Only the referee and the two players are built (a player given as a path is the user's own).
CIBLES_PARTIE = arbitre $(foreach j,$(JAUNE) $(ROUGE),$(if $(findstring /,$(j)),,$(j)))

partie: configure-jeu
	cmake --build $(BUILD) --parallel $(COEURS) --target $(sort $(CIBLES_PARTIE))
	@echo "$(call dire,Une partie jusqu'au bout : un joueur qui ne choisit aucun coup se voit jouer un coup au hasard (SANS_COUP=forfait pour le forfait).,A game to its end: a player that chooses no move has a random move played for it (SANS_COUP=forfait for a forfeit).)"
	$(BUILD)/bin/arbitre --sans-coup $(SANS_COUP) $(JAUNE) $(ROUGE)

jouer: configure-jeu
	cmake --build $(BUILD) --parallel $(COEURS) --target $(sort arbitre $(if $(findstring /,$(ADVERSAIRE)),,$(ADVERSAIRE)))
	$(BUILD)/bin/arbitre partie --navigateur --personne $(COULEUR) $(if $(NIVEAU),"$(ADVERSAIRE) --niveau $(NIVEAU)",$(ADVERSAIRE))

san: dependances
	cmake -S . -B $(BUILD_SAN) $(GENERATEUR) -DVASKOR_SANITIZE=ON -DVASKOR_WERROR=ON
	cmake --build $(BUILD_SAN) --parallel $(COEURS)
	cd $(BUILD_SAN) && ctest --output-on-failure -j$$(nproc)

bench: configure
	cmake --build $(BUILD) --parallel $(COEURS)
	@for b in $(BUILD)/bin/bench_*; do echo "== $$b"; $$b; done

# Every fuzz target for FUZZ_SECONDES seconds each, with clang's libFuzzer (build-fuzz/).
FUZZ_SECONDES ?= 60
fuzz: PAQUETS_EN_PLUS := clang libclang-rt-dev
fuzz: dependances
	FUZZ_SECONDES=$(FUZZ_SECONDES) fuzz/lancer.sh

# ia_fort's evaluation learned again from games of its own engine (the seed and the number of
# games below, on every core), then fitted: writes joueurs/ia_fort/poids_appris.inc and the
# positions its tests check it on. The data go to $(BUILD)/apprentissage.
GRAINE_APPRENTISSAGE  ?= 1
PARTIES_APPRENTISSAGE ?= 6000
apprentissage: configure-jeu
	cmake --build $(BUILD) --parallel $(COEURS) --target donnees_fort apprendre_fort
	mkdir -p $(BUILD)/apprentissage
	$(BUILD)/bin/donnees_fort --graine $(GRAINE_APPRENTISSAGE) --parties $(PARTIES_APPRENTISSAGE) \
	    --jobs $(COEURS) --sortie $(BUILD)/apprentissage
	$(BUILD)/bin/apprendre_fort --donnees $(BUILD)/apprentissage \
	    --poids joueurs/ia_fort/poids_appris.inc \
	    --echantillons joueurs/ia_fort/tests/echantillons_appris.inc

# The messages marked in the source since fr.po was last brought up to date are added to it,
# untranslated, for a contributor to translate (ctest -R catalogues says which are missing).
catalogues: configure-jeu
	cmake --build $(BUILD) --target catalogues-a-jour

format:
	git ls-files '*.cpp' '*.h' '*.c' | xargs clang-format -i

# The same style, checked: fails on any file clang-format would change (CI runs it).
format-verifier: dependances
	git ls-files '*.cpp' '*.h' '*.c' | xargs clang-format --dry-run -Werror
