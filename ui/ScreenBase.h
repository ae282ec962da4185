#pragma once
// What stays of a screen from one tick to the next: the frame's fills, the background and the
// pictures that do not move, drawn once into a window-sized bitmap. Each tick copies it into
// the buffer and draws only what moves over it. A base is drawn again only when what it is
// made of changes: the screen, the window, the artwork set or the pictures.
#include "platform/gdi/CDC.h"
#include "ui/ScreenGeometry.h"

#include <array>
#include <optional>
#include <vector>

class CBitmap;
class ScreenArtwork;

// The colour that is not part of a base's cover.
inline constexpr COLORREF COVER_KEY = RGB(255, 0, 255);

struct ScreenBaseKey {
    int screen = 0;
    ScreenRect window;
    bool largeScreen = false;
    const ScreenArtwork* artwork = nullptr;
    // The pictures the base is made of, and the sizes of any picture drawn over it each tick
    // that moves the base's own pieces.
    std::array<const CBitmap*, 8> pictures{};
    std::array<ScreenSize, 2> sizes{};
    friend bool operator==(const ScreenBaseKey&, const ScreenBaseKey&) = default;
};

class ScreenBase {
public:
    ScreenBase() = default;
    ~ScreenBase();
    ScreenBase(const ScreenBase&) = delete;
    ScreenBase& operator=(const ScreenBase&) = delete;

    bool Holds(const ScreenBaseKey& key) const { return m_bHeld && m_key == key; }
    // A context to draw the base of `key` into, over the window's area from (0, 0) (its width
    // by its bottom) and black; the base counts as held from now on. nullptr when no bitmap of
    // that size can be made, and then nothing is held.
    CDC* Rebuild(const ScreenBaseKey& key);

    // A small picture kept with the base of still pieces stacked over moving ones (the
    // compass hub over its needle): a context whose (0, 0) is `area`'s top-left, filled with
    // COVER_KEY, which the pieces drawn into it must not use. Call after Rebuild; nullptr when
    // no bitmap can be made (no cover is then held).
    CDC* RebuildCover(const ScreenRect& area);
    // Draws the cover, if one is held, over `buffer` at its area, leaving out COVER_KEY.
    void DrawCover(CDC& buffer);
    bool HoldsCover() const { return m_bCover; }

    // Brings the window's area of `buffer` back to the base: only the rectangles of the last
    // DrewOver when the buffer has held the base under nothing else since, all of it otherwise.
    // Until the next DrewOver the buffer counts as unknown.
    void Restore(CDC& buffer);
    // The moving pieces of this tick were drawn over the restored base, each within one of
    // `rects`: the next Restore of the same buffer need copy no more.
    void DrewOver(CDC& buffer, std::vector<ScreenRect> rects);
    // Something else was drawn into the buffer: the next Restore copies the whole base.
    void ForgetBuffer();
    // What the buffer went through since the last call, when that was one Restore that put
    // back only the last tick's rectangles and the DrewOver after it: those rectangles and
    // this tick's, all that a paint needs to show. nullopt when anything else happened (a
    // whole restore, a rebuild, other drawing): then all of the buffer may have changed.
    std::optional<std::vector<ScreenRect>> TakeChanges();
    // Forgets the base, so the next tick draws it again.
    void Clear();

    int Rebuilds() const { return m_nRebuilds; }
    // Restores that copied only the last tick's rectangles (tests).
    int PartialRestores() const { return m_nPartialRestores; }

private:
    ScreenBaseKey m_key;
    bool m_bHeld = false;
    int m_nRebuilds = 0;
    int m_nPartialRestores = 0;
    CDC m_dc;
    CBitmap m_bitmap;
    bool m_bCover = false;
    ScreenRect m_coverArea;
    CDC m_coverDc;
    CBitmap m_coverBitmap;
    // The buffer that holds the base except within m_drawnOver, if any is known to.
    const CDC* m_buffer = nullptr;
    const CBitmap* m_bufferBitmap = nullptr;
    std::vector<ScreenRect> m_drawnOver;
    // Put back by a partial Restore, until its DrewOver; then with what that drew.
    std::optional<std::vector<ScreenRect>> m_restored;
    std::optional<std::vector<ScreenRect>> m_changes;
};
