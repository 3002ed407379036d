// The words a record stores, shown to a person in their language. A record keeps the words the
// referee wrote (colours, forfeit details, refusal reasons, in French) whatever the language it
// runs in: they are data, read back and compared. What a person reads is translated here, as it
// is shown.
#pragma once

#include <cstdint>
#include <string>

namespace arbitre {

// The details and reasons the game writes into its records, word for word.
namespace stocke {
inline constexpr const char *PENDULE_EPUISEE = "pendule épuisée";
inline constexpr const char *PAS_DE_REPONSE = "pas de réponse dans le temps permis";
inline constexpr const char *NE_LIT_PAS = "ne lit pas ses messages";
inline constexpr const char *LONGUEUR_INVALIDE = "trame de longueur invalide";
inline constexpr const char *CONNEXION_PERDUE = "connexion perdue";
inline constexpr const char *REPONSE_INVALIDE = "réponse invalide";
inline constexpr const char *AUCUN_COUP_CHOISI = "aucun coup choisi";
inline constexpr const char *TYPE_INATTENDU = "type de trame inattendu";
inline constexpr const char *TAILLE_INVALIDE = "taille de trame invalide";

// "3 réponses refusées": every answer to one move refused.
std::string reponsesRefusees(int essais);
// "indice 7 hors de la liste (0 à 5)": an answer outside the list of moves.
std::string indiceHorsListe(int32_t indice, int nombre);
} // namespace stocke

// A forfeit's detail or a refusal's reason as a record holds it, in the reader's language when the
// game wrote it; anything else (a program's words, a later referee's) as it is.
std::string motifAffiche(const std::string &stocke);

} // namespace arbitre
