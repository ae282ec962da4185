#include "res/ArtworkResources.h"

// The generator's output file is pulled in whole by the assembler; compiling it as a C array
// would take far longer and far more memory. KELVANE_ARTWORK_BLOB_PATH names that file.
__asm__(".pushsection .rodata.kelvane_artwork,\"a\"\n"
        ".balign 16\n"
        ".globl kelvane_artwork_begin\n"
        ".hidden kelvane_artwork_begin\n"
        "kelvane_artwork_begin:\n"
        ".incbin \"" KELVANE_ARTWORK_BLOB_PATH "\"\n"
        ".globl kelvane_artwork_end\n"
        ".hidden kelvane_artwork_end\n"
        "kelvane_artwork_end:\n"
        ".byte 0\n"
        ".popsection\n");

extern "C" const std::uint8_t kelvane_artwork_begin[];
extern "C" const std::uint8_t kelvane_artwork_end[];

std::span<const std::uint8_t> EmbeddedArtworkBlob()
{
    return {kelvane_artwork_begin, kelvane_artwork_end};
}

ArtworkView FindArtworkPixels(int id)
{
    const ArtworkEntry* entry = FindArtworkEntry(id);
    if (entry == nullptr)
        return {};
    const ArtworkView view = FindInArtworkBlob(EmbeddedArtworkBlob(), id);
    // A blob that disagrees with the catalogue is a stale build; refuse it rather than show a
    // picture of the wrong size.
    if (view.empty() || view.width != entry->width || view.height != entry->height)
        return {};
    return view;
}
