#pragma once
// Paints one catalogue picture.
#include "res/ArtworkBlobFormat.h"
#include "res/ArtworkCatalogue.h"

ArtworkPicture PaintArtwork(const ArtworkEntry& entry);
