#pragma once
// The pictures built into the program at build time.
#include <cstdint>
#include <span>

#include "res/ArtworkBlobFormat.h"
#include "res/ArtworkCatalogue.h"

// Every picture's pixels as embedded in the executable.
std::span<const std::uint8_t> EmbeddedArtworkBlob();

// The embedded pixels of one picture (24-bit, red-green-blue, rows top to bottom), or an empty
// view for an identifier the program has no picture for.
ArtworkView FindArtworkPixels(int id);
