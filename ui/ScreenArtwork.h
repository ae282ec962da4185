#pragma once
// Where the renderers get their pictures: by resource id, owned by the source.
#include <memory>
#include <span>

class CBitmap;

class ScreenArtwork {
public:
    virtual ~ScreenArtwork() = default;
    // The picture of a resource id, or nullptr when there is none (the element is skipped).
    // Its address and size stay for the artwork's life. Its pixels may have been let go
    // (BaseDrawn): whoever draws from a picture of a screen's base calls Ready first.
    virtual CBitmap* Picture(int id) = 0;
    // `pictures` are about to be drawn: brings back the pixels of any that were let go.
    virtual void Ready(std::span<const CBitmap* const> pictures) { static_cast<void>(pictures); }
    // A screen's base was drawn from `pictures` and now holds what they show: the artwork may
    // let their pixels go until they are Ready again.
    virtual void BaseDrawn(std::span<const CBitmap* const> pictures) { static_cast<void>(pictures); }
};

// The program's own pictures, each loaded on first use and kept whole for later frames.
// Shared by every thread that draws (the remote view's worker too); it locks itself.
ScreenArtwork& ResourceArtwork();

// The program's pictures for one dialog (its thread alone): a picture that only a screen's
// base is drawn from keeps its pixels only while that base is drawn, since the base then
// holds what it shows. The background and the sky-plot dial and panel alone are 1.7 MB.
class DashboardArtwork : public ScreenArtwork {
public:
    DashboardArtwork();
    ~DashboardArtwork() override;
    DashboardArtwork(const DashboardArtwork&) = delete;
    DashboardArtwork& operator=(const DashboardArtwork&) = delete;

    CBitmap* Picture(int id) override;
    void Ready(std::span<const CBitmap* const> pictures) override;
    void BaseDrawn(std::span<const CBitmap* const> pictures) override;

    // Pictures whose pixels are let go now (tests).
    int PicturesLetGo() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
