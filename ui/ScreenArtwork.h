#pragma once
// Where the renderers get their pictures: by resource id, owned by the source.
class CBitmap;

class ScreenArtwork {
public:
    virtual ~ScreenArtwork() = default;
    // The picture of a resource id, or nullptr when there is none (the element is skipped).
    virtual CBitmap* Picture(int id) = 0;
};

// The program's own pictures, each loaded on first use and kept for later frames.
ScreenArtwork& ResourceArtwork();
