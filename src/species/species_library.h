// The species library: creating the edited species, its kind, and removing species no longer needed.
#pragma once

#include "model/records.h"

namespace quorb {

// A new species at the head of the library, made the edited one; the previous network goes.
void EDITINST();
// The kind dialog: "Quorb" or "Programm" for the edited species.
void ART();
// Removes earlier versions of the edited species, and the species that cannot live beside it.
void LOSCHUNNOTIG();
// Removes a species; GANZ also removes its creatures from the world. Without LERNEN, learning data of
// its name goes and the edited species stays.
void DELQUORBSTAMM(STAMMZ AKTSTAMM, bool GANZ, bool LERNEN);
// Discards the learning data.
void LOSCHEALTLERN();
// An empty creature with the start banner.
void NEUSTART();

// Frees a learning tree.
void releaseLearningTree(LERNTYPZ& tree);

}  // namespace quorb
